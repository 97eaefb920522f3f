ardour {
	["type"]    = "dsp",
	name        = "QV MIDI Note",
	category    = "Utility",
	license     = "GPL-3.0-or-later",
	author      = "QV-KRT_free tests",
	description = [[Passes MIDI through and, once the transport rolls, sends one short note (its "Note" parameter; 0 sends nothing).]]
}

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 }, }
end

function dsp_params ()
	return { { ["type"] = "input", name = "Note", min = 0, max = 127, default = 0, integer = true } }
end

local sent = false

function dsp_run (_, _, n_samples)
	local n = 0
	for _, event in pairs (midiin) do
		n = n + 1
		midiout[n] = event
	end

	local note = math.floor (CtrlPorts:array ()[1])
	if note > 0 and not sent and Session:transport_rolling () and n_samples > 2 then
		midiout[n + 1] = { time = 1, data = { 0x90, note, 100 } }
		midiout[n + 2] = { time = 2, data = { 0x80, note, 0 } }
		sent = true
	end
end
