// The picture cache against the reference server's real pictures over HTTPS: what it fetches and
// how often, what it keeps on disk, what it tells the views, and that a program whose cache waits
// on a silent server still ends at once.

#include "ServerTestSupport.h"
#include "ViewHarness.h"

#include "base/DataFolders.h"
#include "ui/ImageCache.h"

#include <gtest/gtest.h>

namespace dorva::ui
{
namespace
{
    using test::waitFor;

    /** The ui server's pictures. Each test fetches copies of the catalogue's pictures under names
        of its own, so the server's request counts are the test's alone. */
    class Pictures
    {
    public:
        /** A copy of the catalogue's picture in that format ("png", "jpg", "gif"): its new name. */
        juce::String copyOf (const juce::String& extension) const
        {
            const auto catalogue = juce::JSON::parse (folder().getSiblingFile ("catalog.json"));

            if (auto* products = catalogue["products"].getArray())
            {
                for (const auto& p : *products)
                {
                    const auto image = p["image"].toString();

                    if (image.endsWith ("." + extension))
                        return copy (bytesOf (image), extension);
                }
            }

            ADD_FAILURE() << "the catalogue has no ." << extension << " picture";
            return {};
        }

        /** Bytes under a new name of the server's pictures. */
        juce::String copy (const juce::MemoryBlock& bytes, const juce::String& extension) const
        {
            const auto name = juce::Uuid().toString() + "." + extension;
            EXPECT_TRUE (folder().getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()));
            return name;
        }

        juce::MemoryBlock bytesOf (const juce::String& name) const
        {
            juce::MemoryBlock bytes;
            folder().getChildFile (name).loadFileAsData (bytes);
            return bytes;
        }

        juce::String address (const juce::String& name) const { return server.origin() + "/pictures/" + name; }

        /** How often the server was asked for the picture. */
        int requests (const juce::String& name) const
        {
            const auto state = Api (server.apiBase()).get ("test/state");
            EXPECT_TRUE (state.isSuccess()) << state.error;
            return (int) state.json["picture_requests"][juce::Identifier (name)];
        }

        juce::File folder() const { return server.state.getChildFile ("data/pictures"); }

        const dorva::test::ServerUnderTest server { juce::File (ORLVANE_UI_SERVER_STATE) };
    };

    /** What a view does: listens to the cache and, on every broadcast, asks again for what it
        showed without a picture. */
    class View : public juce::ChangeListener
    {
    public:
        explicit View (ImageCache& c)
            : cache (c)
        {
            cache.broadcaster.addChangeListener (this);
        }

        ~View() override { cache.broadcaster.removeChangeListener (this); }

        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            ++broadcasts;

            for (const auto& address : shown)
                if (cache.get (address).isValid())
                    arrived.addIfNotAlreadyThere (address);
        }

        /** A paint that asks for the picture; true when it came at once. */
        bool paint (const juce::String& address)
        {
            shown.addIfNotAlreadyThere (address);
            return cache.get (address).isValid();
        }

        ImageCache& cache;
        int broadcasts = 0;
        juce::StringArray shown, arrived;
    };

    class ImageCacheTest : public ::testing::Test
    {
    protected:
        /** A cache of the test's own over the test's own local data folder. */
        void makeCache (const juce::File& folder = fileIn (localDataFolder(), "Pictures"))
        {
            cache = std::make_unique<ImageCache> (folder);
            view = std::make_unique<View> (*cache);
        }

        void TearDown() override
        {
            view.reset();
            cache.reset();
        }

        /** Waits until a picture that only the server has arrives through a broadcast. */
        bool arrives (const juce::String& address)
        {
            return waitFor ([&]
                            { return view->arrived.contains (address); });
        }

        /** Waits until the cache has dealt with everything asked for so far: it fetches in order,
            so once a picture asked for now has arrived, the earlier ones are done too. */
        void drain()
        {
            if (lastPicture.isEmpty())
                lastPicture = pictures.copyOf ("png");

            const auto marker = pictures.address (lastPicture) + "?after=" + juce::String (++drains);
            EXPECT_FALSE (view->paint (marker));
            EXPECT_TRUE (arrives (marker));
        }

        juce::File cacheFileFor (const juce::String& address) const { return cache->getFolder().getChildFile (ImageCache::fileNameFor (address)); }

        Pictures pictures;
        std::unique_ptr<ImageCache> cache;
        std::unique_ptr<View> view;
        juce::String lastPicture;
        int drains = 0;
    };
} // namespace

TEST (ImageCacheFileNames, AreTheAddressHashInLowerCaseHexadecimal)
{
    // hash = hash * 101 + code point, modulo 2^64, over the code points (not the UTF-8 bytes)
    const std::pair<const char*, const char*> cases[] = {
        { "a", "61.img" },
        { "ab", "26a7.img" },
        { "https://localhost:8443/pictures/aurora-reverb.png", "ba35cf1f5925ddb6.img" },
        { "https://example.com/\xc5\xbc\xc3\xb3\xc5\x82w.png", "65f4c06c6b1cc0d2.img" },
        { "https://x/\xf0\x9f\x8e\xb5.gif", "e261254511a0af8f.img" },
    };

    for (const auto& [address, name] : cases)
        EXPECT_EQ (ImageCache::fileNameFor (juce::String::fromUTF8 (address)), name) << address;
}

TEST_F (ImageCacheTest, EachFormatIsFetchedOnceKeptAsSentAndFollowedByABroadcast)
{
    makeCache();

    for (const auto* format : { "png", "jpg", "gif" })
    {
        SCOPED_TRACE (format);
        const auto name = pictures.copyOf (format);
        const auto address = pictures.address (name);
        const auto broadcastsBefore = view->broadcasts;

        EXPECT_FALSE (view->paint (address)) << "not in memory yet";
        ASSERT_TRUE (arrives (address));
        EXPECT_GT (view->broadcasts, broadcastsBefore);

        const auto image = cache->get (address);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 640);
        EXPECT_EQ (image.getHeight(), 360);
        EXPECT_NE (image.getPixelAt (20, 340), image.getPixelAt (620, 20)) << "the picture's wash, not a blank";

        juce::MemoryBlock stored;
        ASSERT_TRUE (cacheFileFor (address).loadFileAsData (stored));
        EXPECT_TRUE (stored == pictures.bytesOf (name)) << "the file holds the bytes as the server sent them";

        // every later paint gets it from memory, without a request
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE (view->paint (address));

        drain();
        EXPECT_EQ (pictures.requests (name), 1);
    }

    EXPECT_EQ (cache->getFolder(), localDataFolder().getChildFile ("Pictures"));
}

TEST_F (ImageCacheTest, AskingAgainBeforeThePictureArrivesFetchesItOnce)
{
    // no folder can be made here, so every picture must come from the server: a second fetch
    // could not hide behind the file the first one left
    const auto notAFolder = localDataFolder().getChildFile ("a file");
    ASSERT_TRUE (localDataFolder().createDirectory());
    ASSERT_TRUE (notAFolder.replaceWithText ("in the way"));
    makeCache (notAFolder.getChildFile ("Pictures"));

    const auto name = pictures.copyOf ("jpg");
    pictures.server.overrideAnswer ("pictures/" + name, dorva::test::object ({ { "answer", "slow" }, { "ms", 1000 } }));
    const auto address = pictures.address (name);

    for (int paint = 0; paint < 3; ++paint)
        EXPECT_FALSE (view->paint (address));

    ASSERT_TRUE (arrives (address));
    drain();
    EXPECT_EQ (pictures.requests (name), 1);
    EXPECT_FALSE (cacheFileFor (address).exists()) << "a file that cannot be written costs nothing but the file";
}

TEST_F (ImageCacheTest, AFileOnDiskIsUsedAsItIsUnlessItIsEmpty)
{
    makeCache();
    ASSERT_TRUE (waitFor ([&]
                          { return cache->getFolder().isDirectory(); }))
        << "the thread makes its folder with the folders above it";

    const auto jpegName = pictures.copyOf ("jpg");
    const auto gifBytes = pictures.bytesOf (pictures.copyOf ("gif"));

    struct Case
    {
        const char* what;
        juce::MemoryBlock onDisk;
        int requests;
        juce::MemoryBlock afterwards;
    };

    const Case cases[] = {
        { "an empty file is fetched again", {}, 1, pictures.bytesOf (jpegName) },
        { "a file with content is used unchanged", gifBytes, 0, gifBytes },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // the same picture under an address of its own for each case
        const auto address = pictures.address (jpegName) + "?case=" + juce::String (&c - cases);
        const auto file = cacheFileFor (address);
        // (replaceWithData deletes the file when given no bytes)
        ASSERT_TRUE (c.onDisk.isEmpty() ? file.create().wasOk() : file.replaceWithData (c.onDisk.getData(), c.onDisk.getSize()));
        ASSERT_EQ (file.getSize(), (juce::int64) c.onDisk.getSize());
        const auto requestsBefore = pictures.requests (jpegName);

        EXPECT_FALSE (view->paint (address));
        ASSERT_TRUE (arrives (address));
        EXPECT_EQ (pictures.requests (jpegName) - requestsBefore, c.requests);

        juce::MemoryBlock stored;
        file.loadFileAsData (stored);
        EXPECT_TRUE (stored == c.afterwards);
    }
}

TEST_F (ImageCacheTest, AnAddressThatIsNotHttpsIsNeverFetchedButItsFileIsUsed)
{
    makeCache();
    ASSERT_TRUE (waitFor ([&]
                          { return cache->getFolder().isDirectory(); }))
        << "the thread makes its folder with the folders above it";

    // a plain-http server of the test's own that would see any fetch
    juce::StreamingSocket listener;
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));
    const auto origin = "http://127.0.0.1:" + juce::String (listener.getBoundPort());

    const auto withFile = origin + "/pictures/tidal-delay.jpg";
    const auto jpeg = pictures.bytesOf (pictures.copyOf ("jpg"));
    ASSERT_TRUE (cacheFileFor (withFile).replaceWithData (jpeg.getData(), jpeg.getSize()));
    const auto withoutFile = origin + "/pictures/loom-studio.gif";

    EXPECT_FALSE (view->paint (withFile));
    EXPECT_FALSE (view->paint (withoutFile));
    ASSERT_TRUE (arrives (withFile));
    EXPECT_EQ (cache->get (withFile).getWidth(), 640);

    drain();
    EXPECT_FALSE (view->paint (withoutFile));
    EXPECT_FALSE (cacheFileFor (withoutFile).exists());
    EXPECT_EQ (listener.waitUntilReady (true, 0), 0) << "nobody connected to the http server";
}

TEST_F (ImageCacheTest, APictureThatCannotBeHadIsNotFetchedAgainInTheProcess)
{
    makeCache();

    struct Case
    {
        const char* what;
        juce::String name;
        bool storedAsSent;
    };

    const juce::String unavailable = pictures.copyOf ("png");
    pictures.server.overrideAnswer ("pictures/" + unavailable, dorva::test::object ({ { "answer", "status" }, { "status", 503 } }));

    const Case cases[] = {
        { "a picture the server does not have", juce::Uuid().toString() + ".png", false },
        { "an answer of the server's failure", unavailable, false },
        { "an answer that is no picture", pictures.copy (juce::MemoryBlock ("<html>not a picture</html>", 26), "png"), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto address = pictures.address (c.name);

        // a view without the picture asks for it on every paint
        for (int paint = 0; paint < 3; ++paint)
        {
            EXPECT_FALSE (view->paint (address));
            drain();
        }

        EXPECT_EQ (pictures.requests (c.name), 1);
        EXPECT_FALSE (view->arrived.contains (address));
        EXPECT_EQ (cacheFileFor (address).exists(), c.storedAsSent) << "only a picture that decodes is kept";
    }
}

TEST_F (ImageCacheTest, OnlyAWholePictureThatDecodesIsKeptAndABrokenFileIsReplacedOnce)
{
    makeCache();
    ASSERT_TRUE (waitFor ([&]
                          { return cache->getFolder().isDirectory(); }));

    const auto name = pictures.copyOf ("png");
    const auto whole = pictures.bytesOf (name);
    const juce::MemoryBlock half (whole.getData(), whole.getSize() / 2);
    // the server announces the whole picture and closes the connection half-way
    const auto cutHalfWay = [&] (int times)
    { pictures.server.overrideAnswer ("pictures/" + name, dorva::test::object ({ { "answer", "half" } }), times); };

    struct Case
    {
        const char* what;
        juce::MemoryBlock onDisk; // what an earlier run left
        bool cut;
        bool arrives;
        juce::MemoryBlock afterwards;
    };

    const Case cases[] = {
        { "a body cut half-way is not kept", {}, true, false, {} },
        { "a kept half that does not decode is fetched again and replaced", half, false, true, whole },
        { "a kept half stays until a whole picture replaces it", half, true, false, half },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto address = pictures.address (name) + "?case=" + juce::String (&c - cases);
        const auto file = cacheFileFor (address);

        if (! c.onDisk.isEmpty())
        {
            ASSERT_TRUE (file.replaceWithData (c.onDisk.getData(), c.onDisk.getSize()));
        }

        if (c.cut)
            cutHalfWay (1);

        const auto requestsBefore = pictures.requests (name);

        for (int paint = 0; paint < 3; ++paint)
        {
            view->paint (address);
            drain();
        }

        EXPECT_EQ (view->arrived.contains (address), c.arrives);
        EXPECT_EQ (pictures.requests (name) - requestsBefore, 1) << "fetched once in the process, never in a loop";

        juce::MemoryBlock stored;
        file.loadFileAsData (stored);
        EXPECT_TRUE (stored == c.afterwards) << stored.getSize() << " bytes on disk";
    }

    // the next start (a cache of its own over the same folder), with the server whole again:
    // the half is replaced by the picture
    const auto address = pictures.address (name) + "?case=2";
    view.reset();
    cache.reset();
    makeCache();
    const auto requestsBefore = pictures.requests (name);
    EXPECT_FALSE (view->paint (address));
    ASSERT_TRUE (arrives (address));
    EXPECT_EQ (pictures.requests (name) - requestsBefore, 1);
    juce::MemoryBlock stored;
    cacheFileFor (address).loadFileAsData (stored);
    EXPECT_TRUE (stored == whole);
}

TEST_F (ImageCacheTest, AProgramEndsAtOnceWhileItsCacheWaitsOnASilentServer)
{
    // the process-wide cache is one thread, named
    auto& shared = ImageCache::instance();
    EXPECT_EQ (&shared, &ImageCache::instance());
    EXPECT_EQ (shared.getThreadName(), "Dorva pictures");
    EXPECT_TRUE (shared.isThreadRunning());

    const auto quick = pictures.copyOf ("png");
    const auto silent = pictures.copyOf ("gif");
    // far longer than the connection time-out, so that only a stop that ends the wait is prompt
    pictures.server.overrideAnswer ("pictures/" + silent, dorva::test::object ({ { "answer", "slow" }, { "ms", 120000 } }));

    const auto root = localDataFolder().getChildFile ("program");
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::StringArray { ORLVANE_PICTURE_CACHE_EXIT, root.getFullPathName(), pictures.server.origin(), quick, silent }));

    // the program says when its fetch of the silent picture has reached the server
    juce::String output;
    char c = 0;

    while (! output.contains ("in flight") && program.readProcessOutput (&c, 1) == 1)
        output += c;

    ASSERT_TRUE (output.contains ("in flight")) << output << program.readAllProcessOutput();
    const auto endAsked = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (program.waitForProcessToFinish (60000)) << output;
    const auto took = juce::Time::getMillisecondCounterHiRes() - endAsked;
    output += program.readAllProcessOutput();

    EXPECT_EQ (program.getExitCode(), 0u) << output;
    EXPECT_FALSE (output.contains ("killing thread")) << output;
    EXPECT_LT (took, ImageCache::stopTimeoutMs) << "the stop waited for the whole time it allows";
    std::printf ("the program ended %.0f ms after its main returned with a fetch in flight\n", took);

    // its cache kept the quick picture in the local data folder it was given
    juce::MemoryBlock stored;
    const auto file = root.getChildFile ("Local/Orlvane Audio/Manager/Pictures").getChildFile (ImageCache::fileNameFor (pictures.address (quick)));
    EXPECT_TRUE (file.loadFileAsData (stored)) << file.getFullPathName();
    EXPECT_TRUE (stored == pictures.bytesOf (quick));
}
} // namespace dorva::ui
