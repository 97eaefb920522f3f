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
        indexedListeners.push_back (std::make_unique<IndexedListener> (*this, i));
        valueTreeState->addParameterListener (id, indexedListeners.back().get());
        parameterChangedAt (i, paramTable.getDefault (i));
    }
}

void QvParamBase::destroyValueTreeState()
{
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
        p->setValue (normalisedValue);
}
