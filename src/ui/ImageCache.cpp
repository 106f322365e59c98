#include "ui/ImageCache.h"

#include "base/DataFolders.h"
#include "base/ValidationRules.h"
#include "ui/PictureDecoder.h"

#include <atomic>

namespace dorva::ui
{
ImageCache& ImageCache::instance()
{
    static ImageCache cache (fileIn (localDataFolder(), "Pictures"));
    return cache;
}

ImageCache::ImageCache (const juce::File& pictureFolder)
    : juce::Thread ("Dorva pictures")
    , folder (pictureFolder)
{
    addListener (this);
    startThread();
}

ImageCache::~ImageCache()
{
    stopThread (stopTimeoutMs);
    removeListener (this);
}

juce::String ImageCache::fileNameFor (const juce::String& address)
{
    juce::uint64 hash = 0;

    for (const auto c : address)
        hash = hash * 101u + (juce::uint64) c;

    return juce::String::toHexString ((juce::int64) hash) + ".img";
}

juce::Image ImageCache::get (const juce::String& address)
{
    if (address.isEmpty())
        return {};

    {
        const juce::ScopedLock guard (lock);

        if (const auto found = images.find (address); found != images.end())
            return found->second;

        if (queue.contains (address) || failed.contains (address))
            return {};

        queue.add (address);
    }

    notify();
    return {};
}

void ImageCache::run()
{
    if (folder != juce::File())
        folder.createDirectory();

    while (! threadShouldExit())
    {
        juce::String address;

        {
            const juce::ScopedLock guard (lock);

            if (! queue.isEmpty())
                address = queue[0];
        }

        if (address.isEmpty())
        {
            wait (-1);
            continue;
        }

        const auto image = load (address);

        if (threadShouldExit())
            return;

        {
            const juce::ScopedLock guard (lock);
            queue.remove (0);

            if (image.isValid())
                images[address] = image;
            else
                failed.add (address);
        }

        if (image.isValid())
            broadcaster.sendChangeMessage();
    }
}

juce::Image ImageCache::load (const juce::String& address)
{
    const auto file = folder == juce::File() ? juce::File() : folder.getChildFile (fileNameFor (address));
    juce::MemoryBlock bytes;

    if (file.existsAsFile() && file.loadFileAsData (bytes) && bytes.getSize() > 0)
    {
        if (auto image = decodePicture (bytes.getData(), bytes.getSize()); image.isValid())
            return image;

        // a file that does not decode (an older version kept whatever arrived) is fetched once
        // more and replaced only by a picture that does
    }

    if (! isSafeUrl (address))
        return {};

    bytes = download (address);

    if (bytes.isEmpty())
        return {};

    auto image = decodePicture (bytes.getData(), bytes.getSize());

    // only a picture that decodes is kept; a file that cannot be written costs only the next
    // start's download
    if (image.isValid() && file != juce::File())
        file.replaceWithData (bytes.getData(), bytes.getSize());

    return image;
}

/** One download, on a reader thread of its own that the cache thread waits for and a stop leaves
    behind. WinINet under Wine ends a wait for a server that does not answer neither when the
    handles are closed from another thread nor after the connection time-out, only when the
    server answers: the reader then finds itself abandoned, or the end of the process ends it.
    Everything it touches is in here, held by both sides. */
struct ImageCache::Download
{
    explicit Download (const juce::String& address)
        : stream (juce::URL::createWithoutParsing (address), false)
    {
        stream.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);
    }

    void read()
    {
        if (! abandoned && stream.connect (nullptr) && stream.getStatusCode() / 100 == 2)
        {
            juce::HeapBlock<char> chunk (chunkSize);
            announced = stream.getTotalLength();

            while (! abandoned && body.getDataSize() <= largestPicture)
            {
                const auto n = stream.read (chunk, chunkSize);

                if (n <= 0)
                    break;

                body.write (chunk, (size_t) n);
            }

            // a connection that ends early reads like the end of the body: only the announced
            // length tells them apart
            whole = ! abandoned && (announced < 0 ? stream.isExhausted() : (juce::int64) body.getDataSize() == announced);
        }

        finished.signal();
    }

    /** Called by the stopping side: on Windows closing the handles also ends a blocked wait. */
    void abandon()
    {
        abandoned = true;
        stream.cancel();
        finished.signal();
    }

    static constexpr int chunkSize = 65536;

    juce::WebInputStream stream;
    juce::MemoryOutputStream body;
    juce::int64 announced = -1;
    bool whole = false;
    std::atomic<bool> abandoned { false };
    juce::WaitableEvent finished;
};

juce::MemoryBlock ImageCache::download (const juce::String& address)
{
    auto job = std::make_shared<Download> (address);

    {
        const juce::ScopedLock guard (lock);
        inFlight = job;
    }

    // a stop signalled before the download was registered is seen here; one after it abandons it
    const auto started = ! threadShouldExit() && juce::Thread::launch ([job]
                                                                       { job->read(); });

    if (started)
        job->finished.wait (-1);

    {
        const juce::ScopedLock guard (lock);
        inFlight.reset();
    }

    if (! started || job->abandoned || threadShouldExit() || ! job->whole || job->body.getDataSize() > largestPicture)
        return {};

    return job->body.getMemoryBlock();
}

void ImageCache::exitSignalSent()
{
    std::shared_ptr<Download> job;

    {
        const juce::ScopedLock guard (lock);
        job = inFlight;
    }

    if (job != nullptr)
        job->abandon();
}
} // namespace dorva::ui
