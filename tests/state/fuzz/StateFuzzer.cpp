// libFuzzer target for the loaders of outside data. The first byte picks the
// loader, the rest is its input:
//   0: a host state chunk for setStateInformation,
//   1: the text of a preset file,
//   2: the text of the settings file.
// After every input the processor must still save a well-formed state.
//
// With QVKRT_FUZZ_WRITE_SEEDS=<folder> it only writes a seed corpus of real
// inputs (a state chunk, a preset and a settings file) into that folder.

#include "plugin/DararAudioProcessor.h"
#include "engine/ParamIndex.h"
#include "state/PresetFileActions.h"
#include "state/RaderiVettingState.h"
#include "state/StateXml.h"

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace
{
    juce::File scratchFolder;

    void makeScratchHome()
    {
        // Nothing here may touch the real user's files.
        char pattern[] = "/tmp/qvkrt-fuzz-home-XXXXXX";

        if (mkdtemp (pattern) == nullptr)
            std::abort();

        setenv ("HOME", pattern, 1);
        setenv ("XDG_CONFIG_HOME", (std::string (pattern) + "/.config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (std::string (pattern) + "/.local/share").c_str(), 1);
        scratchFolder = juce::File (pattern);
        std::atexit ([] { scratchFolder.deleteRecursively(); });
    }

    struct Fixture
    {
        juce::ScopedJuceInitialiser_GUI juce;
        DararAudioProcessor processor;
    };

    Fixture& fixture()
    {
        static Fixture f;
        return f;
    }

    void writeSeed (const juce::File& folder, const char* name, std::uint8_t selector, const void* data, size_t size)
    {
        juce::MemoryBlock seed (&selector, 1);
        seed.append (data, size);
        folder.getChildFile (name).replaceWithData (seed.getData(), seed.getSize());
    }

    void writeSeeds (const juce::File& folder)
    {
        folder.createDirectory();
        auto& p = fixture().processor;

        for (int n = 0; n < 8; n += 3)
        {
            p.setParamValueAt (ParamIndex::blockBase (1) + ParamIndex::seqSnapshot, (float) n / 7.0f);
            p.setParamValueAt (ParamIndex::stepParam (1, ParamIndex::pitch, n), 0.5f);
        }

        p.setParamValueAt (ParamIndex::chainerSnapshot, 3.0f / 7.0f);
        p.setParamValueAt (ParamIndex::chainerFirstStep + 2, 2.0f / 7.0f);

        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        writeSeed (folder, "state.chunk", 0, chunk.getData(), chunk.getSize());

        const auto preset = p.createStateXml()->toString();
        writeSeed (folder, "preset.qvpreset", 1, preset.toRawUTF8(), preset.getNumBytesAsUTF8());

        const auto settings = RaderiVettingState::getDefaultSettingsFolder().getChildFile ("QV-KRT_free.settings").loadFileAsString();
        writeSeed (folder, "settings.xml", 2, settings.toRawUTF8(), settings.getNumBytesAsUTF8());
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    makeScratchHome();
    fixture();

    if (const char* seeds = std::getenv ("QVKRT_FUZZ_WRITE_SEEDS"))
    {
        writeSeeds (juce::File (seeds));
        std::exit (0);
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    auto& p = fixture().processor;
    const auto* input = data + 1;
    const auto length = size - 1;

    switch (data[0] % 3)
    {
        case 0:
            p.setStateInformation (input, (int) length);
            break;

        case 1:
        {
            const auto file = scratchFolder.getChildFile ("input.qvpreset");
            file.replaceWithData (input, length);
            PresetFileActions (p).loadPresetFile (file);
            break;
        }

        default:
        {
            RaderiVettingState settings;
            settings.setSettingsFolder (scratchFolder.getChildFile ("settings"));
            settings.getSettingsFile().getParentDirectory().createDirectory();
            settings.getSettingsFile().replaceWithData (input, length);
            settings.loadSettings();

            if (StateXml::parseFile (settings.getSettingsFile()) == nullptr)
                std::abort();   // loading always leaves a file behind that it can read
            break;
        }
    }

    for (int i = 0; i < ParamIndex::numParams; ++i)
    {
        const auto v = p.getParamValueAt (i);

        if (! (v >= 0.0f && v <= 1.0f))
            std::abort();
    }

    if (juce::parseXML (p.createStateXml()->toString()) == nullptr)
        std::abort();

    return 0;
}
