#pragma once

#include "engine/ParamIndex.h"
#include "plugin/DararAudioProcessor.h"
#include "state/StateXml.h"

#include <gtest/gtest.h>

/** A fresh folder for settings and preset files, removed afterwards. */
class TempFolder
{
public:
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("qvkrt-state-test", {}, false))
    {
        folder.createDirectory();
    }

    ~TempFolder()  { folder.deleteRecursively(); }

    const juce::File& get() const noexcept                      { return folder; }
    juce::File file (const juce::String& relativePath) const    { return folder.getChildFile (relativePath); }

    /** Writes a file (and its folders). */
    juce::File write (const juce::String& relativePath, const juce::String& text) const
    {
        const auto f = file (relativePath);
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (f.replaceWithText (text));
        return f;
    }

private:
    juce::File folder;
};

namespace juce
{
    // JUCE's own message pump (what runDispatchLoopUntil uses where modal loops are allowed).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace StateTest
{
    /** Runs the message loop (timers included) on this, the message thread, for a while. */
    inline void runMessageLoop (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    /** Sets a parameter from its real value, as the editor's controls would. */
    inline void setReal (DararAudioProcessor& p, int index, float realValue)
    {
        p.setParamValueAt (index, p.getParameterAt (index)->convertTo0to1 (realValue));
    }

    inline float getReal (DararAudioProcessor& p, int index)
    {
        return p.getParameterAt (index)->convertFrom0to1 (p.getParamValueAt (index));
    }

    inline int stepIndex (int block, int lane, int step)   { return ParamIndex::stepParam (block, lane, step); }
    inline int selectorIndex (int block)                    { return ParamIndex::blockBase (block) + ParamIndex::seqSnapshot; }
    inline int chainStepIndex (int position)                { return ParamIndex::chainerFirstStep + position; }

    /** A stored snapshot value as the tree holds it. */
    inline double treeStep (DararAudioProcessor& p, int block, int snapshot, const juce::String& property)
    {
        return (double) p.getSnapshotTrees().getSeqBlockTree()
                   .getChildWithName ("SeqBlock" + juce::String (block + 1))
                   .getChildWithName ("snapshot" + juce::String (snapshot + 1))
                   .getProperty (property);
    }

    inline double treeGrid (DararAudioProcessor& p, int snapshot, int position)
    {
        return (double) p.getSnapshotTrees().getChainTree().getChild (snapshot)
                   .getProperty ("grid" + juce::String (position + 1));
    }

    inline juce::String stateText (DararAudioProcessor& p)
    {
        return p.createStateXml()->toString();
    }

    inline juce::MemoryBlock chunk (DararAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }
}
