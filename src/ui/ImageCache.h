#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace dorva::ui
{
/** The product pictures of the whole process. A view asks for an address while painting and gets
    the picture at once when it is in memory; otherwise the address is queued and one background
    thread fetches it (from the file cache on disk, else over HTTPS), decodes it and fires the
    broadcaster, on which the views repaint. An address that cannot be had is not tried again
    until the next start. Only a body that arrived whole (its announced length, a 2xx) and
    decodes is stored; a stored file that does not decode is fetched once more and replaced
    only by a picture that does. */
class ImageCache : public juce::Thread, private juce::Thread::Listener
{
public:
    /** The process-wide cache over "Pictures" in the local data folder, made on first use; its
        thread is stopped when the process ends. */
    static ImageCache& instance();

    /** A cache of its own over a folder (created when the thread starts); its thread starts here. */
    explicit ImageCache (const juce::File& pictureFolder);
    ~ImageCache() override;

    /** The picture of the address, or an invalid image while it is not (or cannot be) had; the
        first call for an address queues it. Call on the message thread. */
    juce::Image get (const juce::String& address);

    /** Fired after each picture that was decoded. */
    juce::ChangeBroadcaster broadcaster;

    /** The cache file's name for an address: its hash in lower-case hexadecimal and ".img". */
    static juce::String fileNameFor (const juce::String& address);

    const juce::File& getFolder() const { return folder; }

    static constexpr int connectionTimeoutMs = 15000;
    static constexpr int stopTimeoutMs = 4000;
    /** A larger answer is no picture of ours. */
    static constexpr size_t largestPicture = 32 * 1024 * 1024;

private:
    void run() override;
    void exitSignalSent() override;

    struct Download;

    juce::Image load (const juce::String& address);
    juce::MemoryBlock download (const juce::String& address);

    const juce::File folder;

    juce::CriticalSection lock;
    std::map<juce::String, juce::Image> images;
    juce::StringArray queue, failed;
    // the download a stop leaves behind
    std::shared_ptr<Download> inFlight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageCache)
};
} // namespace dorva::ui
