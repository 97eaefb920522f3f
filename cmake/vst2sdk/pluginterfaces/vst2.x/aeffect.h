// VST 2 interface for JUCE's VST wrapper and the headless host: the wrapper
// includes the classic header names; the declarations come from the system's
// fst headers.
//
// fst declares some of the names without knowing their values: opcodes and
// constants numbered from 100000 up, flags of 0. Those the wrapper or the
// host uses get the values VST 2 hosts send and expect here. Otherwise a host
// would see inactive mono output pins instead of a stereo pair, and the
// plug-in would ignore the host's bypass, tail-size, keyboard-focus and
// MIDI-channel-count calls.
#pragma once

// Each #define here renames one name before fst.h is read, so fst's own declaration of it, with
// its placeholder value, is compiled under the fstUnknown_ name and leaves the plain name free.
// After the include each name is #undef'd and declared again below with its real value. A name
// added to this list needs all three steps: without the #undef the new declaration would itself be
// renamed, and without the new declaration any use of the plain name would fail to compile.
#define audioMasterIOChanged             fstUnknown_audioMasterIOChanged
#define audioMasterUpdateDisplay         fstUnknown_audioMasterUpdateDisplay
#define audioMasterVendorSpecific        fstUnknown_audioMasterVendorSpecific
// These are the dispatcher opcodes the plug-in must recognise. At fst's placeholder numbers,
// 100000 and up, no host would ever send a matching value, so the rename matters here and not only
// for neatness.
#define effSetBypass                     fstUnknown_effSetBypass
#define effGetTailSize                   fstUnknown_effGetTailSize
#define effKeysRequired                  fstUnknown_effKeysRequired
#define effGetNumMidiInputChannels       fstUnknown_effGetNumMidiInputChannels
#define effGetNumMidiOutputChannels      fstUnknown_effGetNumMidiOutputChannels
// The pin flags are renamed because fst gives them 0. A flag of 0 ORed into
// VstPinProperties::flags sets nothing, and a test against it never succeeds, so every pin would
// read as inactive and mono whatever the wrapper meant to report.
#define kVstPinIsActive                  fstUnknown_kVstPinIsActive
#define kVstPinIsStereo                  fstUnknown_kVstPinIsStereo
#define kVstPinUseSpeaker                fstUnknown_kVstPinUseSpeaker
// Arrangements, speaker types and frame rates go through the same rename. Names not listed here
// are not touched, so whatever fst.h declares for them stays in force.
#define kSpeakerArrStereoSurround        fstUnknown_kSpeakerArrStereoSurround
#define kSpeakerArrStereoCenter          fstUnknown_kSpeakerArrStereoCenter
#define kSpeakerArrStereoSide            fstUnknown_kSpeakerArrStereoSide
#define kSpeakerArrStereoCLfe            fstUnknown_kSpeakerArrStereoCLfe
#define kSpeakerArr30Cine                fstUnknown_kSpeakerArr30Cine
#define kSpeakerArr30Music               fstUnknown_kSpeakerArr30Music
#define kSpeakerArr31Cine                fstUnknown_kSpeakerArr31Cine
#define kSpeakerArr31Music               fstUnknown_kSpeakerArr31Music
#define kSpeakerArr40Cine                fstUnknown_kSpeakerArr40Cine
#define kSpeakerArr40Music               fstUnknown_kSpeakerArr40Music
#define kSpeakerArr41Cine                fstUnknown_kSpeakerArr41Cine
#define kSpeakerArr41Music               fstUnknown_kSpeakerArr41Music
#define kSpeakerArr50                    fstUnknown_kSpeakerArr50
#define kSpeakerArr51                    fstUnknown_kSpeakerArr51
#define kSpeakerArr60Cine                fstUnknown_kSpeakerArr60Cine
#define kSpeakerArr60Music               fstUnknown_kSpeakerArr60Music
#define kSpeakerArr61Cine                fstUnknown_kSpeakerArr61Cine
#define kSpeakerArr61Music               fstUnknown_kSpeakerArr61Music
#define kSpeakerArr70Cine                fstUnknown_kSpeakerArr70Cine
#define kSpeakerArr70Music               fstUnknown_kSpeakerArr70Music
#define kSpeakerArr71Cine                fstUnknown_kSpeakerArr71Cine
#define kSpeakerArr71Music               fstUnknown_kSpeakerArr71Music
#define kSpeakerArr80Cine                fstUnknown_kSpeakerArr80Cine
#define kSpeakerArr80Music               fstUnknown_kSpeakerArr80Music
#define kSpeakerArr81Cine                fstUnknown_kSpeakerArr81Cine
#define kSpeakerArr81Music               fstUnknown_kSpeakerArr81Music
#define kSpeakerC                        fstUnknown_kSpeakerC
#define kSpeakerLfe                      fstUnknown_kSpeakerLfe
#define kSpeakerLs                       fstUnknown_kSpeakerLs
#define kSpeakerRs                       fstUnknown_kSpeakerRs
#define kSpeakerLc                       fstUnknown_kSpeakerLc
#define kSpeakerRc                       fstUnknown_kSpeakerRc
#define kSpeakerS                        fstUnknown_kSpeakerS
#define kSpeakerSl                       fstUnknown_kSpeakerSl
#define kSpeakerSr                       fstUnknown_kSpeakerSr
#define kSpeakerTm                       fstUnknown_kSpeakerTm
#define kSpeakerTfl                      fstUnknown_kSpeakerTfl
#define kSpeakerTfc                      fstUnknown_kSpeakerTfc
#define kSpeakerTfr                      fstUnknown_kSpeakerTfr
#define kSpeakerTrl                      fstUnknown_kSpeakerTrl
#define kSpeakerTrc                      fstUnknown_kSpeakerTrc
#define kSpeakerTrr                      fstUnknown_kSpeakerTrr
#define kSpeakerLfe2                     fstUnknown_kSpeakerLfe2
#define kVstSmpte24fps                   fstUnknown_kVstSmpte24fps
#define kVstSmpte25fps                   fstUnknown_kVstSmpte25fps
#define kVstSmpte2997fps                 fstUnknown_kVstSmpte2997fps
#define kVstSmpte30fps                   fstUnknown_kVstSmpte30fps
#define kVstSmpte2997dfps                fstUnknown_kVstSmpte2997dfps
#define kVstSmpte30dfps                  fstUnknown_kVstSmpte30dfps
#define kVstSmpteFilm16mm                fstUnknown_kVstSmpteFilm16mm
#define kVstSmpteFilm35mm                fstUnknown_kVstSmpteFilm35mm
#define kVstSmpte239fps                  fstUnknown_kVstSmpte239fps
#define kVstSmpte249fps                  fstUnknown_kVstSmpte249fps
#define kVstSmpte599fps                  fstUnknown_kVstSmpte599fps
#define kVstSmpte60fps                   fstUnknown_kVstSmpte60fps

#include <pluginterfaces/fst/fst.h>

#undef audioMasterIOChanged
#undef audioMasterUpdateDisplay
#undef audioMasterVendorSpecific
#undef effSetBypass
#undef effGetTailSize
#undef effKeysRequired
#undef effGetNumMidiInputChannels
#undef effGetNumMidiOutputChannels
#undef kVstPinIsActive
#undef kVstPinIsStereo
#undef kVstPinUseSpeaker
#undef kSpeakerArrStereoSurround
#undef kSpeakerArrStereoCenter
#undef kSpeakerArrStereoSide
#undef kSpeakerArrStereoCLfe
#undef kSpeakerArr30Cine
#undef kSpeakerArr30Music
#undef kSpeakerArr31Cine
#undef kSpeakerArr31Music
#undef kSpeakerArr40Cine
#undef kSpeakerArr40Music
#undef kSpeakerArr41Cine
#undef kSpeakerArr41Music
#undef kSpeakerArr50
#undef kSpeakerArr51
#undef kSpeakerArr60Cine
#undef kSpeakerArr60Music
#undef kSpeakerArr61Cine
#undef kSpeakerArr61Music
#undef kSpeakerArr70Cine
#undef kSpeakerArr70Music
#undef kSpeakerArr71Cine
#undef kSpeakerArr71Music
#undef kSpeakerArr80Cine
#undef kSpeakerArr80Music
#undef kSpeakerArr81Cine
#undef kSpeakerArr81Music
#undef kSpeakerC
#undef kSpeakerLfe
#undef kSpeakerLs
#undef kSpeakerRs
#undef kSpeakerLc
#undef kSpeakerRc
#undef kSpeakerS
#undef kSpeakerSl
#undef kSpeakerSr
#undef kSpeakerTm
#undef kSpeakerTfl
#undef kSpeakerTfc
#undef kSpeakerTfr
#undef kSpeakerTrl
#undef kSpeakerTrc
#undef kSpeakerTrr
#undef kSpeakerLfe2
#undef kVstSmpte24fps
#undef kVstSmpte25fps
#undef kVstSmpte2997fps
#undef kVstSmpte30fps
#undef kVstSmpte2997dfps
#undef kVstSmpte30dfps
#undef kVstSmpteFilm16mm
#undef kVstSmpteFilm35mm
#undef kVstSmpte239fps
#undef kVstSmpte249fps
#undef kVstSmpte599fps
#undef kVstSmpte60fps

// The constants have fst's enumeration types, as the wrapper expects (it is
// C++ only). Host callback opcodes.
constexpr t_fstHostOpcode audioMasterIOChanged = static_cast<t_fstHostOpcode> (13);
// The host callback opcodes are typed t_fstHostOpcode so that code taking fst's opcode type
// accepts them without a cast. A plain int constant would not convert to the enum implicitly, so
// every use would need a cast.
constexpr t_fstHostOpcode audioMasterVendorSpecific = static_cast<t_fstHostOpcode> (35);
constexpr t_fstHostOpcode audioMasterUpdateDisplay = static_cast<t_fstHostOpcode> (42);

// Plug-in dispatcher opcodes.
constexpr t_fstPluginOpcode effSetBypass = static_cast<t_fstPluginOpcode> (44);
// The dispatcher opcodes likewise carry t_fstPluginOpcode. The numbers must stay exactly as given,
// because the host and the plug-in match on the number, never on the name.
constexpr t_fstPluginOpcode effGetTailSize = static_cast<t_fstPluginOpcode> (52);
constexpr t_fstPluginOpcode effKeysRequired = static_cast<t_fstPluginOpcode> (57);
constexpr t_fstPluginOpcode effGetNumMidiInputChannels = static_cast<t_fstPluginOpcode> (78);
constexpr t_fstPluginOpcode effGetNumMidiOutputChannels = static_cast<t_fstPluginOpcode> (79);

// VstPinProperties::flags.
enum
{
    // The flags are distinct bits so that they combine. An active first pin of a stereo pair that
    // also gives its arrangement carries 1 | 2 | 4 = 7, and flags & kVstPinIsStereo picks out the
    // one bit. This is a plain unnamed enum, not an fst type, so the values convert implicitly to
    // an integer wherever the flags are stored.
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,      // the first pin of a stereo pair
    // Setting this bit tells the reader to look at arrangementType, so it goes together with one
    // of the kSpeakerArr values below.
    kVstPinUseSpeaker = 1 << 2     // arrangementType is valid
};

// Speaker arrangements (VstPinProperties::arrangementType, VstSpeakerArrangement::type).
constexpr t_fstSpeakerArrangementType kSpeakerArrStereoSurround = static_cast<t_fstSpeakerArrangementType> (2);
// The arrangements run from 2 to 27 in the order listed, one number each, with no gaps. Only the
// names renamed above are defined here.
constexpr t_fstSpeakerArrangementType kSpeakerArrStereoCenter = static_cast<t_fstSpeakerArrangementType> (3);
constexpr t_fstSpeakerArrangementType kSpeakerArrStereoSide = static_cast<t_fstSpeakerArrangementType> (4);
constexpr t_fstSpeakerArrangementType kSpeakerArrStereoCLfe = static_cast<t_fstSpeakerArrangementType> (5);
constexpr t_fstSpeakerArrangementType kSpeakerArr30Cine = static_cast<t_fstSpeakerArrangementType> (6);
constexpr t_fstSpeakerArrangementType kSpeakerArr30Music = static_cast<t_fstSpeakerArrangementType> (7);
constexpr t_fstSpeakerArrangementType kSpeakerArr31Cine = static_cast<t_fstSpeakerArrangementType> (8);
constexpr t_fstSpeakerArrangementType kSpeakerArr31Music = static_cast<t_fstSpeakerArrangementType> (9);
constexpr t_fstSpeakerArrangementType kSpeakerArr40Cine = static_cast<t_fstSpeakerArrangementType> (10);
constexpr t_fstSpeakerArrangementType kSpeakerArr40Music = static_cast<t_fstSpeakerArrangementType> (11);
constexpr t_fstSpeakerArrangementType kSpeakerArr41Cine = static_cast<t_fstSpeakerArrangementType> (12);
constexpr t_fstSpeakerArrangementType kSpeakerArr41Music = static_cast<t_fstSpeakerArrangementType> (13);
constexpr t_fstSpeakerArrangementType kSpeakerArr50 = static_cast<t_fstSpeakerArrangementType> (14);
constexpr t_fstSpeakerArrangementType kSpeakerArr51 = static_cast<t_fstSpeakerArrangementType> (15);
constexpr t_fstSpeakerArrangementType kSpeakerArr60Cine = static_cast<t_fstSpeakerArrangementType> (16);
constexpr t_fstSpeakerArrangementType kSpeakerArr60Music = static_cast<t_fstSpeakerArrangementType> (17);
constexpr t_fstSpeakerArrangementType kSpeakerArr61Cine = static_cast<t_fstSpeakerArrangementType> (18);
constexpr t_fstSpeakerArrangementType kSpeakerArr61Music = static_cast<t_fstSpeakerArrangementType> (19);
constexpr t_fstSpeakerArrangementType kSpeakerArr70Cine = static_cast<t_fstSpeakerArrangementType> (20);
constexpr t_fstSpeakerArrangementType kSpeakerArr70Music = static_cast<t_fstSpeakerArrangementType> (21);
constexpr t_fstSpeakerArrangementType kSpeakerArr71Cine = static_cast<t_fstSpeakerArrangementType> (22);
constexpr t_fstSpeakerArrangementType kSpeakerArr71Music = static_cast<t_fstSpeakerArrangementType> (23);
constexpr t_fstSpeakerArrangementType kSpeakerArr80Cine = static_cast<t_fstSpeakerArrangementType> (24);
constexpr t_fstSpeakerArrangementType kSpeakerArr80Music = static_cast<t_fstSpeakerArrangementType> (25);
constexpr t_fstSpeakerArrangementType kSpeakerArr81Cine = static_cast<t_fstSpeakerArrangementType> (26);
constexpr t_fstSpeakerArrangementType kSpeakerArr81Music = static_cast<t_fstSpeakerArrangementType> (27);

// Speaker types (VstSpeakerProperties::type).
constexpr t_fstSpeakerArrangementType kSpeakerC = static_cast<t_fstSpeakerArrangementType> (3);
// The speaker types share t_fstSpeakerArrangementType with the arrangements, and their numbers
// overlap them: kSpeakerC and kSpeakerArrStereoCenter are both 3. A value therefore means a
// speaker only in VstSpeakerProperties::type and an arrangement only in the arrangement fields,
// and the compiler cannot catch the two being swapped.
constexpr t_fstSpeakerArrangementType kSpeakerLfe = static_cast<t_fstSpeakerArrangementType> (4);
constexpr t_fstSpeakerArrangementType kSpeakerLs = static_cast<t_fstSpeakerArrangementType> (5);
constexpr t_fstSpeakerArrangementType kSpeakerRs = static_cast<t_fstSpeakerArrangementType> (6);
constexpr t_fstSpeakerArrangementType kSpeakerLc = static_cast<t_fstSpeakerArrangementType> (7);
constexpr t_fstSpeakerArrangementType kSpeakerRc = static_cast<t_fstSpeakerArrangementType> (8);
constexpr t_fstSpeakerArrangementType kSpeakerS = static_cast<t_fstSpeakerArrangementType> (9);
constexpr t_fstSpeakerArrangementType kSpeakerSl = static_cast<t_fstSpeakerArrangementType> (10);
constexpr t_fstSpeakerArrangementType kSpeakerSr = static_cast<t_fstSpeakerArrangementType> (11);
constexpr t_fstSpeakerArrangementType kSpeakerTm = static_cast<t_fstSpeakerArrangementType> (12);
constexpr t_fstSpeakerArrangementType kSpeakerTfl = static_cast<t_fstSpeakerArrangementType> (13);
constexpr t_fstSpeakerArrangementType kSpeakerTfc = static_cast<t_fstSpeakerArrangementType> (14);
constexpr t_fstSpeakerArrangementType kSpeakerTfr = static_cast<t_fstSpeakerArrangementType> (15);
constexpr t_fstSpeakerArrangementType kSpeakerTrl = static_cast<t_fstSpeakerArrangementType> (16);
constexpr t_fstSpeakerArrangementType kSpeakerTrc = static_cast<t_fstSpeakerArrangementType> (17);
constexpr t_fstSpeakerArrangementType kSpeakerTrr = static_cast<t_fstSpeakerArrangementType> (18);
constexpr t_fstSpeakerArrangementType kSpeakerLfe2 = static_cast<t_fstSpeakerArrangementType> (19);

// VstTimeInfo::smpteFrameRate.
constexpr t_fstSmpteFrameRates kVstSmpte24fps = static_cast<t_fstSmpteFrameRates> (0);
// kVstSmpte24fps is 0, so a zero-initialised smpteFrameRate field reads as 24 fps.
constexpr t_fstSmpteFrameRates kVstSmpte25fps = static_cast<t_fstSmpteFrameRates> (1);
constexpr t_fstSmpteFrameRates kVstSmpte2997fps = static_cast<t_fstSmpteFrameRates> (2);
constexpr t_fstSmpteFrameRates kVstSmpte30fps = static_cast<t_fstSmpteFrameRates> (3);
constexpr t_fstSmpteFrameRates kVstSmpte2997dfps = static_cast<t_fstSmpteFrameRates> (4);
constexpr t_fstSmpteFrameRates kVstSmpte30dfps = static_cast<t_fstSmpteFrameRates> (5);
constexpr t_fstSmpteFrameRates kVstSmpteFilm16mm = static_cast<t_fstSmpteFrameRates> (6);
constexpr t_fstSmpteFrameRates kVstSmpteFilm35mm = static_cast<t_fstSmpteFrameRates> (7);
// Here the numbers jump from 7 to 10. Eight and nine have no name in this list, so code that steps
// through the rates by adding one would land on values that match none of them.
constexpr t_fstSmpteFrameRates kVstSmpte239fps = static_cast<t_fstSmpteFrameRates> (10);
constexpr t_fstSmpteFrameRates kVstSmpte249fps = static_cast<t_fstSmpteFrameRates> (11);
constexpr t_fstSmpteFrameRates kVstSmpte599fps = static_cast<t_fstSmpteFrameRates> (12);
constexpr t_fstSmpteFrameRates kVstSmpte60fps = static_cast<t_fstSmpteFrameRates> (13);
