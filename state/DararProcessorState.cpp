// The processor's saved state: one "DARAR" element with every parameter's
// normalised value and the two snapshot trees, wrapped in JUCE's binary XML
// form for the host and written as plain XML into preset files.

#include "plugin/DararAudioProcessor.h"

#include "engine/ParamIndex.h"
#include "engine/SeededDraws.h"
#include "state/SnapshotTrees.h"
#include "state/StateXml.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    /** Counts a state restore in progress for as long as it lives. */
    struct StateRestoreScope
    {
        explicit StateRestoreScope (std::atomic<int>& c) : count (c)   { count.fetch_add (1); }
        ~StateRestoreScope()                                          { count.fetch_sub (1); }
        std::atomic<int>& count;
    };

    const juce::Identifier& presetNameAttribute()
    {
        static const juce::Identifier name ("presetName");
        return name;
    }

    /** A normalised value from a state's text, checked: text that is not a
        number ("nan", "inf", words, nothing) gives the default, a number
        outside 0 to 1 is limited to it. Each correction is counted. */
    float readNormalised (const juce::String& text, double defaultValue, int& corrections)
    {
        const auto trimmed = text.trim();
        const double value = trimmed.getDoubleValue();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.eE+-") || ! std::isfinite (value))
        {
            ++corrections;
            return (float) defaultValue;
        }

        if (value < 0.0 || value > 1.0)
        {
            ++corrections;
            return (float) juce::jlimit (0.0, 1.0, value);
        }

        return (float) value;
    }

    /** The default of a snapshot value by its name ("velo_step3": its lane's,
        "grid5": an empty chain step); false for a name that is no value. */
    bool snapshotValueDefault (const juce::String& name, double& defaultValue)
    {
        const auto isNumbered = [&] (const juce::String& stem)
        {
            return name.startsWith (stem) && name.length() > stem.length()
                   && name.substring (stem.length()).containsOnly ("0123456789");
        };

        const auto& stems = SnapshotTrees::getLaneStems();

        for (int lane = 0; lane < stems.size(); ++lane)
        {
            if (isNumbered (stems[lane]))
            {
                defaultValue = SnapshotTrees::getDefaultLaneValue (lane);
                return true;
            }
        }

        defaultValue = 0.0;
        return isNumbered ("grid");
    }

    /** Checks every snapshot value of a loaded tree as readNormalised does,
        writing the corrected value back. */
    void checkSnapshotValues (juce::ValueTree tree, int& corrections)
    {
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            double defaultValue = 0.0;

            if (! snapshotValueDefault (name.toString(), defaultValue))
                continue;

            const int before = corrections;
            const float value = readNormalised (tree.getProperty (name).toString(), defaultValue, corrections);

            if (corrections != before)
                tree.setProperty (name, (double) value, nullptr);
        }

        for (auto child : tree)
            checkSnapshotValues (child, corrections);
    }

    static_assert (BlockChainer::numSnapshots == SnapshotTrees::numSnapshots
                    && BlockChainer::numPositions == SnapshotTrees::numChainPositions,
                   "the chain's state and its tree have the same shape");
}

std::unique_ptr<juce::XmlElement> DararAudioProcessor::createStateXml()
{
    auto xml = std::make_unique<juce::XmlElement> ("DARAR");
    xml->setAttribute ("pluginVersion", StateXml::formatNumber (getVersionString().getDoubleValue()));
    xml->setAttribute ("presetName", getPresetName());

    for (int i = 0; i < getIdList().size(); ++i)
        xml->setAttribute (getIdList()[i], StateXml::formatNumber (getParamValueAt (i)));

    if (auto blockTree = getSnapshotTrees().createSeqBlockXml())
        xml->addChildElement (blockTree.release());

    if (auto chainTree = getSnapshotTrees().createChainXml())
        xml->addChildElement (chainTree.release());

    return xml;
}

void DararAudioProcessor::loadStateFromXml (const juce::XmlElement* xml)
{
    if (xml == nullptr || ! xml->hasTagName ("DARAR"))
        return;

    const StateRestoreScope restoring (stateRestoresRunning);

    // Restored parameters neither write into snapshots nor recall them.
    setSnapshotSyncReady (false);

    // One pass over the attributes, keeping the first of each name, as a
    // look-up by name finds it; a look-up per parameter would walk the whole
    // list 216 times.
    const auto& ids = getIdList();
    std::array<float, ParamIndex::numParams> values {};
    std::array<bool, ParamIndex::numParams> present {};
    juce::String presetName;
    bool presetNameFound = false;
    int corrections = 0;

    StateXml::forEachTextAttribute (*xml, [&] (const juce::Identifier& name, const juce::String& text)
    {
        if (const int index = getParamIndexOfName (name); juce::isPositiveAndBelow (index, ParamIndex::numParams))
        {
            if (! present[(size_t) index])
            {
                present[(size_t) index] = true;
                values[(size_t) index] = readNormalised (text, getParamDefaultAt (index), corrections);
            }
        }
        else if (! presetNameFound && name == presetNameAttribute())
        {
            presetNameFound = true;
            presetName = text;
        }
    });

    setPresetName (presetName);

    // All eight chain snapshots go straight into the engine's chainer; an
    // absent snapshot or position reads as 0.
    const auto* chainXml = xml->getChildByName ("bc_snapshot_main");

    for (int n = 0; n < BlockChainer::numSnapshots; ++n)
    {
        std::array<float, BlockChainer::numPositions> grid {};
        std::array<bool, BlockChainer::numPositions> gridFound {};

        if (const auto* snapshot = chainXml != nullptr ? chainXml->getChildByName (getSnapshotTrees().getSnapshotName (n)) : nullptr)
        {
            StateXml::forEachTextAttribute (*snapshot, [&] (const juce::Identifier& name, const juce::String& text)
            {
                if (const int k = getSnapshotTrees().getChainPositionOfName (name); k >= 0 && ! gridFound[(size_t) k])
                {
                    gridFound[(size_t) k] = true;
                    grid[(size_t) k] = readNormalised (text, 0.0, corrections);
                }
            });
        }

        for (int k = 0; k < BlockChainer::numPositions; ++k)
            engine->getChainer().loadChainEntry (n, k, grid[(size_t) k]);
    }

    const auto valueAt = [&] (int index, float absentValue)
    {
        return present[(size_t) index] ? values[(size_t) index] : absentValue;
    };

    // Snapshot selectors first, then everything else in table order.
    for (const int index : ParamIndex::snapshotSelectors)
        setParamValueAt (index, valueAt (index, 0.0f));

    for (int i = 0; i < ids.size(); ++i)
    {
        if (ParamIndex::isSnapshotSelector (i))
            continue;

        if (i == ParamIndex::midiChannelLock)
            continue;   // the lock is never taken from a state

        if (i == ParamIndex::midiOutChannel && isMidiChannelLocked())
            continue;   // a locked output channel keeps its value

        setParamValueAt (i, valueAt (i, i == ParamIndex::transpositionOnOff ? 1.0f : 0.0f));
    }

    // The snapshot trees, by position; a tree the state does not have keeps
    // its current content.
    int position = 0;
    int ignoredCorrections = 0;

    for (const auto* child : xml->getChildIterator())
    {
        if (child->isTextElement())
            continue;

        auto tree = StateXml::createTree (*child);
        checkSnapshotValues (tree, position == 1 ? ignoredCorrections : corrections);   // the chain's are counted above

        if (position == 0)
            getSnapshotTrees().replaceSeqBlockTree (tree);
        else
            getSnapshotTrees().replaceChainTree (tree);

        if (++position == 2)
            break;
    }

    lastRestoreCorrections.store (corrections, std::memory_order_relaxed);

    // A step parameter that already had its restored value raised no change,
    // but the engine may have switched to another snapshot meanwhile.
    sendAllStepValuesToEngine();

    setSnapshotSyncReady (true);

    // New snapshot trees alone, with every parameter as it was, still make an undo step.
    undoableChangeMade();

    // The parameters that changed are reported to the host by the message
    // thread's timer. An LV2 host has no other way to re-read the values of
    // a restored state, so it hears them all.
    if (wrapperType == wrapperType_LV2)
        markAllParametersForHost();
}

void DararAudioProcessor::initializeAllParams()
{
    buildDefaultSeqBlockSnapshots();
    buildDefaultChainSnapshots();

    // Block 1's direction and snapshot and the MIDI output settings keep their values.
    for (int i = ParamIndex::blockBase (0) + ParamIndex::firstStep; i <= ParamIndex::chainerFirstStep + ParamIndex::numChainSteps - 1; ++i)
        setParamValueAt (i, getParamDefaultAt (i));

    for (int block = 0; block < ParamIndex::numBlocksWithParams; ++block)
    {
        const int index = ParamIndex::blockBase (block) + ParamIndex::seqSize;
        setParamValueAt (index, getParamDefaultAt (index));
    }

    undoableChangeMade();
}

void DararAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The seed belongs to the instance in the host's project, so it goes
    // into the host's state but not into preset files. Older builds ignore
    // the attribute.
    if (auto xml = createStateXml())
    {
        xml->setAttribute ("randomSeed", juce::String ((juce::int64) getRandomSeed()));

        // Controller bindings belong to the instance too; none: no attribute.
        if (const auto mappings = midiLearn.toStateText(); mappings.isNotEmpty())
            xml->setAttribute ("midiMappings", mappings);

        copyXmlToBinary (*xml, destData);
    }
}

namespace
{
    /** The seed a state names: a decimal whole number from 0 to the largest
        seed; anything else (absent, not a number, out of range) is off. */
    std::int64_t readSeed (const juce::XmlElement& xml)
    {
        const auto text = xml.getStringAttribute ("randomSeed").trim();

        if (text.isEmpty() || text.length() > 10 || ! text.containsOnly ("0123456789"))
            return 0;

        const auto value = text.getLargeIntValue();
        return value <= SeededDraws::maxSeed ? value : 0;
    }
}

void DararAudioProcessor::setRandomSeed (std::int64_t seed) noexcept
{
    engine->setRandomSeed (seed > 0 && seed <= SeededDraws::maxSeed ? (std::uint32_t) seed : 0u);

    // The editor's view follows from the message thread's next turn.
    if (juce::MessageManager::existsAndIsCurrentThread())
        wakeMessageThreadTimer();
    else
        messageWorkWatcher->requestCheck();
}

void DararAudioProcessor::changeRandomSeed (std::int64_t seed)
{
    const auto before = getRandomSeed();

    // A step of its own in the undo history, and only when the seed the
    // engine uses changes: a seed that reads as the same one (any value
    // outside the seeds reads as off) leaves nothing to undo.
    beginUndoTransaction();
    setRandomSeed (seed);

    if (getRandomSeed() == before)
        return;

    beginUndoTransaction();
    randomSeedValue = (juce::int64) getRandomSeed();
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

void DararAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The chunk is an eight-byte header (a magic number and the text's
    // length) and the text. The library parses the length the header names,
    // cut to the bytes there are, and nothing else, so exactly those bytes
    // are scanned: a chunk whose header names fewer bytes than follow could
    // otherwise end its parsed text inside a multi-byte character that the
    // scan saw whole, and the parser steps over such a character by its
    // first byte, past the end of its copy. Scanning the header too would be
    // wrong the other way: its length field could look like the start of a
    // comment and hide the markup after it.
    constexpr int headerBytes = 8;

    if (data == nullptr || sizeInBytes <= headerBytes)
        return;

    const auto namedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (namedLength <= 0
         || ! StateXml::isSafeToParse (static_cast<const char*> (data) + headerBytes,
                                       (size_t) juce::jmin (sizeInBytes - headerBytes, namedLength)))
        return;

    if (auto xml = getXmlFromBinary (data, sizeInBytes))
    {
        const StateRestoreScope restoring (stateRestoresRunning);   // the seed too belongs to the restore's step
        loadStateFromXml (xml.get());

        if (xml->hasTagName ("DARAR"))
        {
            setRandomSeed (readSeed (*xml));
            midiLearn.loadStateText (xml->getStringAttribute ("midiMappings"));
        }
    }
}
