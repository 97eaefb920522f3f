#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** Binds sliders, buttons and combo boxes to parameters, as the value-tree
    state's own attachments do, and also keeps them in step when a parameter
    is changed with its plain set-value operation (lane random/reset and
    rotation, snapshot recall, state restore). That operation tells the
    value-tree state's listeners but not the parameter's own listeners, which
    are all the library's attachments hear.

    Changes on the message thread are shown at once; changes from another
    thread are shown by an asynchronous update. */
class ParamFollowingAttachments : private juce::AudioProcessorValueTreeState::Listener,
                                  private juce::AsyncUpdater
{
public:
    /** Room for this many bindings: the list never grows while a parameter
        change from another thread may be reading it. */
    ParamFollowingAttachments (juce::AudioProcessorValueTreeState&, int capacity);
    ~ParamFollowingAttachments() override;

    void attach (const juce::String& parameterId, juce::Slider&);
    void attach (const juce::String& parameterId, juce::Button&);
    void attach (const juce::String& parameterId, juce::ComboBox&);

    /** Removes every binding; the controls keep their last value. */
    void clear();

private:
    struct Entry
    {
        juce::String parameterId;
        std::shared_ptr<void> attachment;
        std::function<void()> refresh;
        std::atomic<bool> pending { false };
    };

    template <typename AttachmentType, typename Control>
    void add (const juce::String& parameterId, Control& control);

    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void handleAsyncUpdate() override;

    juce::AudioProcessorValueTreeState& state;
    std::vector<std::unique_ptr<Entry>> entries;
    std::atomic<size_t> numEntries { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamFollowingAttachments)
};
