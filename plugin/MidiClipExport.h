#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class DararAudioProcessor;

/** The pattern as a MIDI clip. A separate engine instance, given a copy of
    the processor's parameter values, chains and seed, plays it offline from
    beat 0 with the transport running, exactly as the plug-in plays it in a
    host from bar 1; the running instance and the audio thread are never
    touched. The clip is a Standard MIDI File of type 1 at 960 ticks per
    quarter note with one track named "QV-KRT_free": a tempo, a 4/4 time
    signature, the notes and the aux lane's controllers; a note still
    sounding at the end is ended there, and nothing else is swept. */
namespace MidiClipExport
{
    constexpr int ticksPerQuarterNote = 960;
    constexpr int beatsPerBar = 4;
    constexpr double defaultTempo = 120.0;

    /** The clip lengths on offer, in bars. */
    inline const int barChoices[] = { 1, 2, 4, 8, 16 };
    bool isBarChoice (int bars) noexcept;

    struct Settings
    {
        int bars = 4;
        double bpm = defaultTempo;
        double sampleRate = 48000.0;
    };

    /** The settings a clip takes from the processor: the host's last tempo
        (120 BPM before any) and its sample rate. */
    Settings settingsFor (DararAudioProcessor&, int bars);

    /** Plays the processor's current pattern offline. Settings outside the
        bar choices, or without a positive tempo and rate, give an empty
        file (no tracks). Message thread. */
    juce::MidiFile render (DararAudioProcessor&, const Settings&);

    /** Writes a clip through a temporary file in the target's folder that
        then takes the target's place: the target is either the whole new
        clip or left as it was. The result names what went wrong. */
    juce::Result writeFile (const juce::MidiFile&, const juce::File& target);

    /** render, then writeFile; a length outside the choices is refused
        before anything is written. */
    juce::Result exportClip (DararAudioProcessor&, const Settings&, const juce::File& target);

    /** A file name for a clip: "QV-KRT_free <bars> bars.mid". */
    juce::String defaultFileName (int bars);
}
