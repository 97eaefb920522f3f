// The processor's saved state: one "DARAR" element with every parameter's
// normalised value, wrapped in JUCE's binary XML form for the host.

#include "plugin/DararAudioProcessor.h"

#include "engine/ParamIndex.h"

#include <cstdio>

namespace
{
    /** Numbers in the state are written with 20 significant digits, as the
        plug-in always has: 1.1 is stored as 1.1000000000000000888. */
    juce::String formatStateNumber (double value)
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%.20g", value);
        return text;
    }

    constexpr int selectorIndices[] = { 2, 61, 120, ParamIndex::chainerSnapshot };
}

std::unique_ptr<juce::XmlElement> DararAudioProcessor::createStateXml()
{
    auto xml = std::make_unique<juce::XmlElement> ("DARAR");
    xml->setAttribute ("pluginVersion", formatStateNumber (getVersionString().getDoubleValue()));
    xml->setAttribute ("presetName", getPresetName());

    for (int i = 0; i < getIdList().size(); ++i)
        xml->setAttribute (getIdList()[i], formatStateNumber (getParamValueAt (i)));

    return xml;
}

void DararAudioProcessor::loadStateFromXml (const juce::XmlElement* xml)
{
    if (xml == nullptr || ! xml->hasTagName ("DARAR"))
        return;

    setSnapshotSyncReady (false);
    setPresetName (xml->getStringAttribute ("presetName"));

    // Chain snapshots go straight into the engine's chainer.
    if (const auto* chainTree = xml->getChildByName ("bc_snapshot_main"))
    {
        int n = 0;

        for (const auto* snapshot : chainTree->getChildWithTagNameIterator ("snapshot"))
        {
            if (n >= BlockChainer::numSnapshots)
                break;

            for (int k = 0; k < BlockChainer::numPositions; ++k)
                engine->getChainer().loadChainEntry (n, k, (float) snapshot->getDoubleAttribute ("grid" + juce::String (k + 1)));

            ++n;
        }
    }

    const auto& ids = getIdList();

    // Snapshot selectors first, then everything else in table order.
    for (const int index : selectorIndices)
        setParamValueAt (index, (float) xml->getDoubleAttribute (ids[index], 0.0));

    for (int i = 0; i < ids.size(); ++i)
    {
        if (std::find (std::begin (selectorIndices), std::end (selectorIndices), i) != std::end (selectorIndices))
            continue;

        if (i == ParamIndex::midiChannelLock)
            continue;   // the lock is never taken from a state

        if (i == ParamIndex::midiOutChannel && isMidiChannelLocked())
            continue;   // a locked output channel keeps its value

        const double absentValue = (i == ParamIndex::transpositionOnOff) ? 1.0 : 0.0;
        setParamValueAt (i, (float) xml->getDoubleAttribute (ids[i], absentValue));
    }

    setSnapshotSyncReady (true);
}

void DararAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = createStateXml())
        copyXmlToBinary (*xml, destData);
}

void DararAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        loadStateFromXml (xml.get());
}
