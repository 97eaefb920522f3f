// The instance's random seed in the host's state, in the undo history and
// out of preset files.

#include "StateTestSupport.h"

#include "state/PresetFileActions.h"

#include <thread>

using namespace StateTest;

namespace
{
    // Decodes the host chunk (the binary wrapper around the XML), because the seed is checked in
    // what the host stores, not in createStateXml.
    std::unique_ptr<juce::XmlElement> chunkXml (DararAudioProcessor& p)
    {
        const auto block = chunk (p);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    // Wraps an edited element the way a host chunk is stored, so it can go through
    // setStateInformation.
    juce::MemoryBlock chunkOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }
}

TEST (RandomSeedState, IsTheRootsLastAttributeAfterTheParametersAndComesBack)
{
    DararAudioProcessor p;
    p.setRandomSeed (8675309);
    const auto xml = chunkXml (p);

    ASSERT_NE (xml, nullptr);
    // One attribute more than the plain state element: the seed comes after all 216 parameter
    // attributes.
    ASSERT_EQ (xml->getNumAttributes(), 2 + 216 + 1);
    EXPECT_EQ (xml->getAttributeName (2 + 215), p.getIdList()[215]);
    EXPECT_EQ (xml->getAttributeName (2 + 216), "randomSeed");
    EXPECT_EQ (xml->getAttributeValue (2 + 216), "8675309");

    DararAudioProcessor restored;
    const auto block = chunk (p);
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.getRandomSeed(), 8675309u);
    EXPECT_EQ (restored.getEngine().getRandomSeed(), 8675309u);
}

TEST (RandomSeedState, AbsentOrUnreadableSeedsLoadAsOff)
{
    DararAudioProcessor source;
    const auto xml = chunkXml (source);
    // A seed of 0 means off, and off is still written as the attribute "0".
    ASSERT_EQ (xml->getStringAttribute ("randomSeed"), "0") << "off is saved as 0";

    // Only plain unsigned decimals up to 2147483647 are accepted, with surrounding spaces allowed;
    // anything outside that range, negative, partly numeric or in exponent form loads as 0.
    const struct { const char* text; std::uint32_t expected; } cases[] = {
        { nullptr, 0 },              // an older build's state
        { "0", 0 }, { "1", 1 }, { "2147483647", 2147483647u },
        { "2147483648", 0 }, { "99999999999999999999", 0 }, { "-5", 0 },
        { "12abc", 0 }, { "1e6", 0 }, { "", 0 }, { " 42 ", 42 },
    };

    for (const auto& c : cases)
    {
        // Each case edits its own copy of the saved element.
        auto edited = std::make_unique<juce::XmlElement> (*xml);

        if (c.text == nullptr)
            edited->removeAttribute ("randomSeed");
        else
            edited->setAttribute ("randomSeed", c.text);

        DararAudioProcessor p;
        // Setting 777 first shows that an absent or rejected seed sets the seed to 0 rather than
        // leaving the current one.
        p.setRandomSeed (777);
        const auto block = chunkOf (*edited);
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (p.getRandomSeed(), c.expected) << (c.text == nullptr ? "(absent)" : c.text);
    }
}

TEST (RandomSeedState, TheSeedChangesNoParameterAndAnOlderLoaderIgnoresIt)
{
    // The parameters are the same with and without the attribute: a build
    // that reads the state by parameter name never sees it.
    DararAudioProcessor source;
    setReal (source, ParamIndex::chainerSeqDir, 5.0f);
    setReal (source, stepIndex (0, ParamIndex::prob, 2), 0.5f);
    source.setRandomSeed (4242);

    auto withSeed = chunkXml (source);
    auto withoutSeed = std::make_unique<juce::XmlElement> (*withSeed);
    withoutSeed->removeAttribute ("randomSeed");

    DararAudioProcessor a, b;
    // loadStateFromXml does not read the seed, so a has 0 even though its state carries 4242.
    a.loadStateFromXml (withSeed.get());   // the path that knows nothing of the seed
    const auto blockB = chunkOf (*withoutSeed);
    b.setStateInformation (blockB.getData(), (int) blockB.getSize());

    for (int i = 0; i < ParamIndex::numParams; ++i)
        EXPECT_EQ (a.getParamValueAt (i), b.getParamValueAt (i)) << i;

    // Neither path takes a seed here: a because its path never reads it, b because its state has
    // no seed.
    EXPECT_EQ (a.getRandomSeed(), 0u);
    EXPECT_EQ (b.getRandomSeed(), 0u);
}

TEST (RandomSeedState, PresetsNeitherCarryNorChangeTheSeed)
{
    TempFolder folder;
    DararAudioProcessor p;
    p.setRandomSeed (99);
    const auto file = folder.file ("seeded.qvpreset");
    ASSERT_TRUE (PresetFileActions::writePresetFile (p, file));
    // The written preset has no seed attribute at all.
    EXPECT_FALSE (file.loadFileAsString().contains ("randomSeed"));

    p.setRandomSeed (5);
    // Loading the preset leaves the current seed, 5, as it is.
    PresetFileActions (p).loadPresetFile (file);
    EXPECT_EQ (p.getRandomSeed(), 5u);
}

TEST (RandomSeedState, AnEditorChangeIsOneUndoStep)
{
    DararAudioProcessor p;
    p.setRandomSeed (10);
    // changeRandomSeed is the editor's path: it updates the Value and records an undo step, unlike
    // setRandomSeed.
    p.changeRandomSeed (20);
    EXPECT_EQ (p.getRandomSeed(), 20u);
    EXPECT_EQ ((juce::int64) p.getRandomSeedValue().getValue(), 20);

    // 3000000000 is above 2147483647, so it is taken as 0 (off), and this still counts as its own
    // undo step.
    p.changeRandomSeed (3000000000LL);
    EXPECT_EQ (p.getRandomSeed(), 0u) << "beyond the largest seed is off";

    // Undo and redo move back and forth one seed change at a time.
    ASSERT_TRUE (p.undo());
    EXPECT_EQ (p.getRandomSeed(), 20u);
    ASSERT_TRUE (p.undo());
    EXPECT_EQ (p.getRandomSeed(), 10u);
    ASSERT_TRUE (p.redo());
    EXPECT_EQ (p.getRandomSeed(), 20u);
}

TEST (RandomSeedState, ASeedRestoredOnAnotherThreadReachesTheEditorsValueWhileIdle)
{
    DararAudioProcessor p;
    // Running the loop for a while first lets the processor reach its idle state before the seed
    // arrives.
    runMessageLoop (200);   // idle: the message thread's timer has stopped

    // The host thread sets the seed outside the message thread, so the editor's Value has to be
    // updated later on the message thread.
    std::thread host ([&p] { p.setRandomSeed (4321); });
    host.join();

    // The message loop is run in short steps for at most 1000 ms until the Value shows the new
    // seed.
    const auto end = juce::Time::getMillisecondCounter() + 1000;

    while ((juce::int64) p.getRandomSeedValue().getValue() != 4321 && juce::Time::getMillisecondCounter() < end)
        runMessageLoop (10);

    EXPECT_EQ ((juce::int64) p.getRandomSeedValue().getValue(), 4321);
}
