#include "QvParamBase.h"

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

    valueTreeState = std::make_unique<juce::AudioProcessorValueTreeState> (
        processor, &undoManager, juce::Identifier ("QV-KRT"), std::move (layout));

    parameters.reserve ((size_t) paramTable.size());

    for (int i = 0; i < paramTable.size(); ++i)
    {
        const auto& id = paramTable.getIdentifier (i);
        auto* parameter = valueTreeState->getParameter (id);
        parameters.push_back (parameter);

        // The library notifies the listeners of a parameter's first set-value
        // call even when it does not change the value. Settle that now, before
        // anyone listens, so that only real changes are ever reported.
        parameter->setValue (parameter->getValue());

        indexById[id] = i;
        idList.add (id);
        valueTreeState->addParameterListener (id, this);
        parameterChanged (id, paramTable.getDefault (i));
    }
}

void QvParamBase::destroyValueTreeState()
{
    if (valueTreeState != nullptr)
        for (const auto& id : idList)
            valueTreeState->removeParameterListener (id, this);

    parameters.clear();
    valueTreeState.reset();
}

int QvParamBase::getParamIndex (const juce::String& identifier) const
{
    const auto it = indexById.find (identifier);
    return it != indexById.end() ? it->second : -1;
}

juce::RangedAudioParameter* QvParamBase::getParameterAt (int index) const
{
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
        const auto before = p->getValue();
        p->setValue (normalisedValue);

        if (p->getValue() != before)
            markForHost (index);
    }
}

//==============================================================================
void QvParamBase::markForHost (int index) noexcept
{
    const auto word = (size_t) index / 32;

    if (word < hostReportPending.size())
        hostReportPending[word].fetch_or (std::uint32_t { 1 } << (index % 32), std::memory_order_relaxed);
}

void QvParamBase::markAllParametersForHost() noexcept
{
    for (int i = 0; i < (int) parameters.size(); ++i)
        markForHost (i);
}

bool QvParamBase::hasParameterChangesForHost() const noexcept
{
    for (const auto& word : hostReportPending)
        if (word.load (std::memory_order_relaxed) != 0)
            return true;

    return false;
}

int QvParamBase::notifyHostOfParameterChanges()
{
    int reported = 0;

    for (size_t w = 0; w < hostReportPending.size(); ++w)
    {
        auto bits = hostReportPending[w].exchange (0, std::memory_order_relaxed);

        for (int b = 0; bits != 0; ++b, bits >>= 1)
        {
            if ((bits & 1u) == 0)
                continue;

            // The value-tree state's own listener ignores an unchanged value,
            // so this reaches the host (and the editor's attachments) only.
            if (auto* p = getParameterAt ((int) w * 32 + b))
            {
                p->sendValueChangedMessageToListeners (p->getValue());
                ++reported;
            }
        }
    }

    return reported;
}
