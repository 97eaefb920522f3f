#include "StateFile.h"

#include "plugin/DararAudioProcessor.h"
#include "state/StateXml.h"

#include <fcntl.h>
#include <unistd.h>

StateFile::LoadResult StateFile::load (DararAudioProcessor& processor, juce::String& message)
{
    if (! location.exists())
        return LoadResult::missing;

    auto xml = location.existsAsFile() ? StateXml::parseFile (location) : nullptr;

    if (xml == nullptr || ! xml->hasTagName ("DARAR"))
    {
        // Kept for the user to look at or mend; this session's work goes
        // to a new file beside it, so neither is lost.
        keepDamagedFile = true;
        target = location.getParentDirectory().getNonexistentChildFile (
                     location.getFileNameWithoutExtension() + "-" + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S"),
                     location.getFileExtension(), false);
        message = "The state file " + location.getFullPathName()
                + " is damaged or is not a QV-KRT_free state; starting from the defaults."
                  " The file is kept as it is and will not be saved over; this session's state will be saved as "
                + target.getFullPathName() + ".";
        return LoadResult::damaged;
    }

    // Through the host's own path, so the file loads exactly as a project would.
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    if (const int corrected = processor.getLastRestoreCorrections(); corrected > 0)
        message = "Corrected " + juce::String (corrected) + (corrected == 1 ? " value" : " values")
                + " in the state file " + location.getFullPathName()
                + ": not a number (now the default) or outside the range (now limited to it). The corrected state will be saved.";

    return LoadResult::loaded;
}

bool StateFile::save (DararAudioProcessor& processor, juce::String& message)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());

    if (xml == nullptr)
    {
        message = "Not saved: the state could not be built.";
        return false;
    }

    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory() && ! folder.createDirectory())
    {
        message = "Not saved: could not create the folder " + folder.getFullPathName();
        return false;
    }

    // A temporary file in the same folder, so the rename replaces the old
    // file in one step: a crash or a full disk leaves the old state whole.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    bool written = false;

    {
        juce::FileOutputStream out (temp.getFile());

        if (out.openedOk())
        {
            xml->writeTo (out, juce::XmlElement::TextFormat());
            out.flush();
            written = out.getStatus().wasOk();
        }
    }

    if (written)
    {
        // On the disk before it takes the old file's place.
        const int fd = ::open (temp.getFile().getFullPathName().toRawUTF8(), O_RDONLY);
        written = fd >= 0 && ::fsync (fd) == 0;

        if (fd >= 0)
            ::close (fd);
    }

    // The temporary file deletes itself when anything failed.
    if (! written || ! temp.overwriteTargetFileWithTemporary())
    {
        message = "Not saved: could not write " + target.getFullPathName();
        return false;
    }

    message = "Saved " + target.getFullPathName()
            + (keepDamagedFile ? " (the damaged " + location.getFullPathName() + " is kept as it was)" : juce::String());
    return true;
}
