// The state a DAW stores with its project: saved from one instance, restored
// into a fresh one, and in the form the plug-in has always written.

#include "QvHostRunner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

using namespace qvtest;

namespace
{
    // Each entry pairs an identifier and the real value passed to --set-real with the normalised
    // value expected back; krt_transp 15 gives 15 / 24 = 0.625.
    struct Setting
    {
        const char* identifier;
        const char* realValue;
        double normalised;
    };

    const Setting settings[] = {
        { "block1_seq_size", "7", 1.0 },
        { "block2_pitch_step3", "5", 5.0 / 11.0 },
        { "block3_velo_step8", "0.25", 0.25 },
        { "krt_swing", "0.75", 0.75 },
        { "krt_transp", "15", 15.0 / 24.0 },
        { "blockchainer_seqdir", "3", 3.0 / 5.0 },
        { "blockchainer_step16", "2", 2.0 / 7.0 },
    };

    // Builds one "--set-real identifier=value" pair per setting.
    juce::StringArray settingArgs()
    {
        juce::StringArray args;

        for (const auto& s : settings)
            args.addArray ({ "--set-real", juce::String (s.identifier) + "=" + s.realValue });

        return args;
    }

    /** The plug-in's own state element inside what the host saved. */
    std::unique_ptr<juce::XmlElement> pluginStateXml (PluginFormat format, const juce::MemoryBlock& saved)
    {
        // For VST3 this parses the host's outer XML. For the other formats it parses the plug-in's
        // own state, and the result is null if the bytes are not JUCE binary XML.
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());

        // With a null xml the VST3 path is skipped, so the header check below still runs and null
        // is returned.
        if (format == PluginFormat::vst3 && xml != nullptr)
        {
            // JUCE's VST3 host keeps the component's state, base64, in its own element.
            EXPECT_TRUE (xml->hasTagName ("VST3PluginState"));
            const auto* component = xml->getChildByName ("IComponent");

            // An empty result makes the caller's ASSERT_NE fail, so a missing or undecodable
            // component surfaces as a failed test.
            if (component == nullptr)
                return {};

            juce::MemoryBlock inner;

            if (! inner.fromBase64Encoding (component->getAllSubText()))
                return {};

            // The binary wrapper: "VC2!", the text's size, the XML text.
            EXPECT_EQ (juce::String (static_cast<const char*> (inner.getData()), 4), "VC2!");
            return juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize());
        }

        // Outside VST3 the saved bytes themselves must begin with the binary wrapper's header.
        EXPECT_EQ (juce::String (static_cast<const char*> (saved.getData()), 4), "VC2!");
        return xml;
    }

    class StateRoundTripTest : public ::testing::TestWithParam<PluginFormat> {};
    class StateReadBackTest : public ::testing::TestWithParam<PluginFormat> {};
}

TEST_P (StateReadBackTest, AFreshInstanceGetsEveryValueBack)
{
    const auto format = GetParam();
    const auto file = scratchDir ("state").getChildFile (juce::String (formatName (format)) + ".state");

    auto saveArgs = settingArgs();
    // --params makes the host list every parameter's normalised value, which the checks below
    // read.
    saveArgs.addArray ({ "--save-state", file.getFullPathName(), "--params" });
    const auto saved = runHost (format, saveArgs);
    ASSERT_EQ (saved.exitCode, 0) << saved.output;
    ASSERT_TRUE (file.existsAsFile());

    for (const auto& s : settings)
    {
        const auto* p = saved.paramFor (s.identifier);
        ASSERT_NE (p, nullptr) << s.identifier;
        EXPECT_NEAR (p->value, s.normalised, 1.0e-5) << s.identifier << " as set";
    }

    // A separate host process loads the file, so nothing carries over from the instance that saved
    // it.
    const auto restored = runHost (format, { "--load-state", file.getFullPathName(), "--params" });
    ASSERT_EQ (restored.exitCode, 0) << restored.output;
    // Parameters are compared by position, which relies on both runs listing them in the same
    // order and count.
    ASSERT_EQ (restored.params.size(), saved.params.size());

    for (size_t i = 0; i < saved.params.size(); ++i)
        EXPECT_NEAR (restored.params[i].value, saved.params[i].value, 1.0e-5) << saved.params[i].name;
}

// JUCE's LV2 host does not read the plug-in's parameter values back after a
// state restore, so for LV2 the restored state is only heard, not read.
INSTANTIATE_TEST_SUITE_P (Formats, StateReadBackTest, ::testing::Values (PluginFormat::vst2, PluginFormat::vst3),
                          [] (const auto& testInfo) { return std::string (formatName (testInfo.param)); });

TEST_P (StateRoundTripTest, AFreshInstancePlaysTheRestoredPattern)
{
    const auto format = GetParam();
    const auto file = scratchDir ("state-played").getChildFile (juce::String (formatName (format)) + ".state");

    // Block 1's size is set here in normalised form, while step 2's pitch is set in real units as
    // 7.
    const auto saved = runHost (format, { "--set", "block1_seq_size=1", "--set-real", "block1_pitch_step2=7",
                                          "--save-state", file.getFullPathName() });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;

    const auto played = runHost (format, { "--load-state", file.getFullPathName(), "--beats", "1" });
    ASSERT_EQ (played.exitCode, 0) << played.output;

    const auto ons = played.eventsOfKind ("note-on");
    ASSERT_EQ (ons.size(), 8u) << "block 1 plays eight steps";
    EXPECT_EQ (ons[0].note, 48);
    EXPECT_EQ (ons[1].note, 55);
    // With eight steps in one beat and the second at sample 3000, each step lasts 3000 samples.
    // The note 55 is the base 48 plus pitch 7.
    EXPECT_EQ (ons[1].sample, 3000);
}

INSTANTIATE_TEST_SUITE_P (Formats, StateRoundTripTest,
                          ::testing::Values (PluginFormat::vst2, PluginFormat::vst3, PluginFormat::lv2),
                          [] (const auto& testInfo) { return std::string (formatName (testInfo.param)); });

//==============================================================================
class StateFormatTest : public ::testing::TestWithParam<PluginFormat> {};

TEST_P (StateFormatTest, IsBinaryWrappedXmlWithEveryParameter)
{
    const auto format = GetParam();
    const auto file = scratchDir ("state-format").getChildFile (juce::String (formatName (format)) + ".state");
    auto args = settingArgs();
    args.addArray ({ "--save-state", file.getFullPathName() });
    ASSERT_EQ (runHost (format, args).exitCode, 0);

    juce::MemoryBlock saved;
    ASSERT_TRUE (file.loadFileAsData (saved));
    const auto xml = pluginStateXml (format, saved);
    ASSERT_NE (xml, nullptr);
    // The root element must be DARAR and carry the version and preset name alongside the
    // parameters.
    EXPECT_TRUE (xml->hasTagName ("DARAR"));
    EXPECT_TRUE (xml->hasAttribute ("pluginVersion"));
    EXPECT_TRUE (xml->hasAttribute ("presetName"));

    const auto ids = tableIdentifiers();

    // Every identifier in the parameter table must appear as an attribute, set or not.
    for (const auto& id : ids)
        EXPECT_TRUE (xml->hasAttribute (id)) << id;

    // Normalised values, as the host sees them.
    EXPECT_NEAR (xml->getDoubleAttribute ("block1_seq_size"), 1.0, 1.0e-6);
    EXPECT_NEAR (xml->getDoubleAttribute ("krt_transp"), 15.0 / 24.0, 1.0e-6);
    // block2_seq_size was never set, so this checks that an untouched parameter's value is written
    // too.
    EXPECT_NEAR (xml->getDoubleAttribute ("block2_seq_size"), 3.0 / 7.0, 1.0e-6);
}

INSTANTIATE_TEST_SUITE_P (Formats, StateFormatTest, ::testing::Values (PluginFormat::vst2, PluginFormat::vst3),
                          [] (const auto& testInfo) { return std::string (formatName (testInfo.param)); });
