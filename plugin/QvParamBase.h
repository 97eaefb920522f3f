#pragma once

#include "ParamLayoutTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

/** Owns the host parameters: the value-tree state, its undo manager and the
    parameter table, with index-based access for the rest of the plug-in. */
class QvParamBase : public juce::AudioProcessorValueTreeState::Listener
{
public:
    QvParamBase();
    ~QvParamBase() override;

    /** Normalised current value of the parameter at a table index. */
    float getParamValueAt (int index) const;
    /** Normalised default of the parameter at a table index. */
    float getParamDefaultAt (int index) const;
    /** Sets a normalised value with the parameter's plain set operation: its
        listeners run on this thread if the value changes; the host is not told. */
    void setParamValueAt (int index, float normalisedValue);

    /** Table index of a parameter identifier, or -1. */
    int getParamIndex (const juce::String& identifier) const;
    juce::RangedAudioParameter* getParameterAt (int index) const;

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept  { return *valueTreeState; }
    juce::UndoManager& getUndoManager() noexcept                      { return undoManager; }
    const ParamLayoutTable& getParamTable() const noexcept            { return paramTable; }
    const juce::StringArray& getIdList() const noexcept               { return idList; }
    juce::Random& getRandom() noexcept                                { return random; }

    bool isSnapshotSyncReady() const noexcept   { return snapshotSyncReady.load (std::memory_order_relaxed); }

protected:
    /** Creates all parameters on the processor in table order, listens to each
        and sends every default through parameterChanged so that the engine
        starts from the defaults. */
    void createParameters (juce::AudioProcessor& processor);
    void destroyValueTreeState();

    void setSnapshotSyncReady (bool ready) noexcept { snapshotSyncReady.store (ready, std::memory_order_relaxed); }

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState> valueTreeState;
    juce::UndoManager undoManager;
    ParamLayoutTable paramTable;
    juce::StringArray idList;
    juce::Random random;
    std::vector<juce::RangedAudioParameter*> parameters;
    std::unordered_map<juce::String, int> indexById;
    std::atomic<bool> snapshotSyncReady { false };

    JUCE_DECLARE_NON_COPYABLE (QvParamBase)
};
