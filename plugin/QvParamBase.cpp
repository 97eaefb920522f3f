/*
 * Turns the layout table into value-tree parameters and gives the rest of the plug-in index-based
 * access. Each parameter gets its own listener that forwards changes as parameterChangedAt (index,
 * value), and identifiers map to indices through a string map and through the address of pooled
 * Identifier text. Values the plug-in sets itself are marked in a lock-free set and reported to
 * the host later on the message thread. Each reported step value is kept with its slot's recall
 * count, so a host echo that arrives after a snapshot recall can be recognised.
 */
#include "QvParamBase.h"

namespace
{
    /** Non-zero while this thread sets a parameter through setParamValueAt. */
    thread_local int internalSetDepth = 0;
}

QvParamBase::QvParamBase()
{
    random.setSeedRandomly();
    idList.ensureStorageAllocated (paramTable.size());
}

QvParamBase::~QvParamBase() = default;

void QvParamBase::createParameters (juce::AudioProcessor& processor)
{
    buildDefaultSeqBlockSnapshots();
    buildDefaultChainSnapshots();

    using Parameter = juce::AudioProcessorValueTreeState::Parameter;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int i = 0; i < paramTable.size(); ++i)
    {
        const auto range = paramTable.getRange (i);
        const auto& name = paramTable.getDisplayName (i);

        layout.add (std::make_unique<Parameter> (
            juce::ParameterID { paramTable.getIdentifier (i), 1 }, name,
            juce::NormalisableRange<float> (range.start, range.end, range.interval, 1.0f, false),
            paramTable.getDefault (i),
            juce::AudioProcessorValueTreeStateParameterAttributes().withLabel (name)));
    }

    // The undo history is the pattern's own (PatternHistory): it records the
    // snapshots with the parameters, which the value-tree state's history of
    // single parameter values cannot keep apart.
    valueTreeState = std::make_unique<juce::AudioProcessorValueTreeState> (
        processor, nullptr, juce::Identifier ("QV-KRT"), std::move (layout));

    parameters.reserve ((size_t) paramTable.size());
    pooledIds.reserve ((size_t) paramTable.size());

    for (int i = 0; i < paramTable.size(); ++i)
    {
        const auto& id = paramTable.getIdentifier (i);
        auto* parameter = valueTreeState->getParameter (id);
        parameters.push_back (parameter);

        // The library notifies the listeners of a parameter's first set-value
        // call even when it does not change the value. Settle that now, before
        // anyone listens, so that only real changes are ever reported.
        parameter->setValue (parameter->getValue());

        // The maps, idList and indexedListeners are filled in this same loop, so position i in
        // each refers to table index i; destroyValueTreeState relies on idList and
        // indexedListeners lining up.
        indexById[id] = i;
        pooledIds.emplace_back (id);
        indexByPooledId[pooledIds.back().getCharPointer().getAddress()] = i;
        idList.add (id);
        indexedListeners.push_back (std::make_unique<IndexedListener> (*this, i));
        valueTreeState->addParameterListener (id, indexedListeners.back().get());
        // The table default is in real units, matching the real value that parameterChangedAt
        // receives from the value-tree state.
        parameterChangedAt (i, paramTable.getDefault (i));
    }
}

void QvParamBase::destroyValueTreeState()
{
    // Listeners are detached before the state is destroyed; clearing parameters afterwards makes
    // getParameterAt return nullptr, so the value getters fall back to 0.
    if (valueTreeState != nullptr)
        for (size_t i = 0; i < indexedListeners.size(); ++i)
            valueTreeState->removeParameterListener (idList[(int) i], indexedListeners[i].get());

    parameters.clear();
    valueTreeState.reset();
}

void QvParamBase::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (const int index = getParamIndex (parameterID); index >= 0)
        parameterChangedAt (index, newValue);
}

int QvParamBase::getParamIndex (const juce::String& identifier) const
{
    const auto it = indexById.find (identifier);
    return it != indexById.end() ? it->second : -1;
}

int QvParamBase::getParamIndexOfName (const juce::Identifier& name) const
{
    const auto it = indexByPooledId.find (name.getCharPointer().getAddress());
    return it != indexByPooledId.end() ? it->second : -1;
}

juce::RangedAudioParameter* QvParamBase::getParameterAt (int index) const
{
    // A negative or too-large index, or any index after destroyValueTreeState, gives nullptr.
    return juce::isPositiveAndBelow (index, (int) parameters.size()) ? parameters[(size_t) index] : nullptr;
}

float QvParamBase::getParamValueAt (int index) const
{
    if (auto* p = getParameterAt (index))
        return p->getValue();

    return 0.0f;
}

float QvParamBase::getParamDefaultAt (int index) const
{
    if (auto* p = getParameterAt (index))
        return p->getDefaultValue();

    return 0.0f;
}

void QvParamBase::setParamValueAt (int index, float normalisedValue)
{
    if (auto* p = getParameterAt (index))
    {
        // Comparing the value before and after means a set that leaves getValue() unchanged marks
        // nothing for the host.
        const auto before = p->getValue();
        // The depth is raised around setValue because its listeners run synchronously on this
        // thread, where isOutdatedEcho must see the change as the plug-in's own.
        ++internalSetDepth;
        p->setValue (normalisedValue);
        --internalSetDepth;

        if (p->getValue() != before)
            markForHost (index);
    }
}

//==============================================================================
void QvParamBase::markAllParametersForHost() noexcept
{
    for (int i = 0; i < (int) parameters.size(); ++i)
        markForHost (i);
}

int QvParamBase::notifyHostOfParameterChanges()
{
    int reported = 0;

    hostReportPending.takeEach ([&] (int index)
    {
        // The value-tree state's own listener ignores an unchanged value,
        // so this reaches the host (and the editor's attachments) only.
        if (auto* p = getParameterAt (index))
        {
            const auto value = p->getValue();
            // The report is recorded before the listeners are told, so an echo the host makes from
            // inside that notification already finds it.
            noteReported (index, value);
            p->sendValueChangedMessageToListeners (value);
            ++reported;
        }
    });

    return reported;
}

//==============================================================================
int QvParamBase::recallSlotOf (int index) noexcept
{
    // Steps of a block map to that block, and its parameters below ParamIndex::firstStep map to
    // -1; chain steps map to the last recall slot, SnapshotTrees::numBlocks, and every other
    // parameter is not tracked.
    if (const int block = ParamIndex::blockOf (index); block >= 0)
        return index - ParamIndex::blockBase (block) >= ParamIndex::firstStep ? block : -1;

    if (index >= ParamIndex::chainerFirstStep && index < ParamIndex::chainerFirstStep + ParamIndex::numChainSteps)
        return SnapshotTrees::numBlocks;

    return -1;
}

void QvParamBase::noteReported (int index, float normalisedValue) noexcept
{
    if (const int slot = recallSlotOf (index); slot >= 0)
    {
        reportedValue[(size_t) index].store (normalisedValue, std::memory_order_relaxed);
        // Stored as the slot's recall count plus one, so 0 keeps meaning that no report is
        // pending; a report made at count 2 stores 3.
        reportedRecall[(size_t) index].store (recallCount[(size_t) slot].load (std::memory_order_relaxed) + 1,
                                              std::memory_order_relaxed);
    }
}

bool QvParamBase::isOutdatedEcho (int index) noexcept
{
    const int slot = recallSlotOf (index);

    if (slot < 0 || internalSetDepth > 0)
        return false;

    // Exchanging with 0 consumes the pending report, so only the first outside change after a
    // report is checked against it.
    const auto reportedAt = reportedRecall[(size_t) index].exchange (0, std::memory_order_relaxed);

    // A stored value equal to the current count plus one means the count has not moved since the
    // report, so the change is current. If a report stored 3 and the count then rose to 3, the
    // expected value is 4, and the value comparison below decides.
    if (reportedAt == 0 || reportedAt == recallCount[(size_t) slot].load (std::memory_order_relaxed) + 1)
        return false;

    // Only a change that leaves exactly the reported normalised value counts as an outdated echo.
    return getParamValueAt (index) == reportedValue[(size_t) index].load (std::memory_order_relaxed);
}
