// Many instances in one process, as in a DAW project: each plays from its own
// engine and settings, alone, interleaved or on threads of its own, and the
// per-user settings file they share stays whole while they all write it.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using Lane = ParamIndex::Lane;

namespace
{
    constexpr int numInstances = 8;

    /** Settings that make instance k's output its own: channel, pitch, step
        count, swing and chain. */
    void setUpInstance (ProcessorHarness& h, int k)
    {
        h.setReal (ParamIndex::midiOutChannel, (float) k);
        h.setReal (ParamIndex::transposition, (float) (12 + k));
        h.setReal (ParamIndex::blockBase (0) + ParamIndex::seqSize, (float) (k % 8));
        h.setReal (ParamIndex::blockBase (1) + ParamIndex::seqSize, (float) ((k + 3) % 8));
        h.setReal (ParamIndex::swing, 0.3f + 0.05f * (float) k);
        h.setReal (ParamIndex::chainerSeqDir, (float) (k % 4));
        h.setReal (ParamIndex::stepParam (0, Lane::gate, 0), 0.1f * (float) (k + 1));
    }

    constexpr int blocksPerRun = 1200;

    int blockSizeOf (int k, int block)    { return 64 + ((k * 97 + block * 31) % 700); }

    std::vector<LoggedEvent> runAlone (int k)
    {
        ProcessorHarness h;
        setUpInstance (h, k);

        for (int b = 0; b < blocksPerRun; ++b)
            h.runBlock (blockSizeOf (k, b));

        return h.log.all();
    }

    void expectSame (const std::vector<LoggedEvent>& expected, const std::vector<LoggedEvent>& actual, int k)
    {
        ASSERT_EQ (actual.size(), expected.size()) << "instance " << k;

        for (size_t i = 0; i < expected.size(); ++i)
        {
            ASSERT_EQ (actual[i].sample, expected[i].sample) << "instance " << k << ", event " << i;
            ASSERT_TRUE (actual[i].message.getDescription() == expected[i].message.getDescription())
                << "instance " << k << ", event " << i;
        }
    }
}

TEST (MultipleInstances, EachPlaysItsOwnSettingsAloneInterleavedOrOnItsOwnThread)
{
    std::vector<std::vector<LoggedEvent>> alone;

    for (int k = 0; k < numInstances; ++k)
    {
        alone.push_back (runAlone (k));
        ASSERT_GT (alone.back().size(), 50u);
        EXPECT_EQ (alone.back().front().channel(), k + 1);
    }

    // All at once, block after block in turn, as one audio thread serves them.
    {
        std::vector<std::unique_ptr<ProcessorHarness>> hosts;

        for (int k = 0; k < numInstances; ++k)
        {
            hosts.push_back (std::make_unique<ProcessorHarness>());
            setUpInstance (*hosts.back(), k);
        }

        for (int b = 0; b < blocksPerRun; ++b)
            for (int k = 0; k < numInstances; ++k)
                hosts[(size_t) k]->runBlock (blockSizeOf (k, b));

        for (int k = 0; k < numInstances; ++k)
            expectSame (alone[(size_t) k], hosts[(size_t) k]->log.all(), k);
    }

    // Each on a thread of its own, as hosts that process tracks in parallel.
    {
        std::vector<std::unique_ptr<ProcessorHarness>> hosts;

        for (int k = 0; k < numInstances; ++k)
        {
            hosts.push_back (std::make_unique<ProcessorHarness>());
            setUpInstance (*hosts.back(), k);
        }

        std::atomic<int> ready { 0 };
        std::vector<std::thread> threads;

        for (int k = 0; k < numInstances; ++k)
        {
            threads.emplace_back ([&, k]
            {
                ++ready;

                while (ready.load() < numInstances)
                    std::this_thread::yield();

                for (int b = 0; b < blocksPerRun; ++b)
                    hosts[(size_t) k]->runBlock (blockSizeOf (k, b));
            });
        }

        for (auto& t : threads)
            t.join();

        for (int k = 0; k < numInstances; ++k)
            expectSame (alone[(size_t) k], hosts[(size_t) k]->log.all(), k);
    }
}

//==============================================================================
TEST (MultipleInstances, SharedSettingsFileStaysWholeWhileEveryInstanceWritesIt)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("qvkrt-settings-race", {}, false);
    const auto settingsFolder = folder.getChildFile ("ZO-Revirid");
    constexpr int writers = 6;
    constexpr int writesEach = 60;

    std::vector<std::unique_ptr<DararAudioProcessor>> instances;

    for (int k = 0; k < writers; ++k)
    {
        instances.push_back (std::make_unique<DararAudioProcessor>());
        instances.back()->setSettingsFolder (settingsFolder);
        instances.back()->loadSettings();
    }

    const auto file = instances.front()->getSettingsFile();
    ASSERT_TRUE (file.existsAsFile());

    // Every value any instance may have written, defaults included.
    std::map<juce::String, std::set<juce::String>> allowed;
    const auto first = juce::parseXML (file);
    ASSERT_NE (first, nullptr);

    for (int i = 0; i < first->getNumAttributes(); ++i)
        allowed[first->getAttributeName (i)].insert (first->getAttributeValue (i));

    for (int k = 0; k < writers; ++k)
    {
        allowed["window_width"].insert (juce::String (700 + k));
        allowed["window_height"].insert (juce::String (500 + k));
        allowed["midioutch"].insert (juce::String (1 + k));
        allowed["basemidinote"].insert (juce::String ((1 + k) * 12));
        allowed["midisettings_transpassignednote"].insert (juce::String ((2 + k) * 12 - 12));
    }

    std::atomic<bool> writing { true };
    std::atomic<int> reads { 0 }, badReads { 0 };
    juce::String firstBadRead;

    // A reader, as another instance starting up would read the file.
    std::thread reader ([&]
    {
        while (writing.load())
        {
            const auto xml = juce::parseXML (file);
            ++reads;

            bool good = xml != nullptr && xml->hasTagName ("QVKRTFREE");

            if (good)
                for (const auto& [key, values] : allowed)
                    good = good && xml->hasAttribute (key) && values.count (xml->getStringAttribute (key)) > 0;

            if (! good && badReads++ == 0)
                firstBadRead = file.loadFileAsString();
        }
    });

    // Each instance's own thread calls its settings setters, as the editors
    // of instances in several hosts would.
    std::vector<std::thread> threads;

    for (int k = 0; k < writers; ++k)
    {
        threads.emplace_back ([&, k]
        {
            auto& p = *instances[(size_t) k];

            for (int i = 0; i < writesEach; ++i)
            {
                switch (i % 4)
                {
                    case 0:  p.setWindowSize (700 + k, 500 + k); break;
                    case 1:  p.setOutputChannelChoice (1 + k); break;
                    case 2:  p.setBaseNoteFromItemId (1 + k); break;
                    default: p.setCentreKeyFromItemId (2 + k); break;
                }
            }
        });
    }

    for (auto& t : threads)
        t.join();

    writing = false;
    reader.join();

    EXPECT_GT (reads.load(), 0);
    EXPECT_EQ (badReads.load(), 0) << "first bad read:\n" << firstBadRead;

    // What is left is one of the written files, and nothing else: no backup
    // of an unreadable file, no temporary file.
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);

    for (const auto& [key, values] : allowed)
        EXPECT_EQ (values.count (xml->getStringAttribute (key)), 1u) << key << "=" << xml->getStringAttribute (key);

    const auto left = settingsFolder.findChildFiles (juce::File::findFiles, false, "*");
    EXPECT_EQ (left.size(), 1) << left.getFirst().getFullPathName();

    // A new instance reads it.
    DararAudioProcessor later;
    later.setSettingsFolder (settingsFolder);
    later.loadSettings();
    EXPECT_EQ (allowed["basemidinote"].count (juce::String (later.getBaseNote())), 1u);

    instances.clear();
    folder.deleteRecursively();
}
