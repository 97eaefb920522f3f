ardour {
	["type"]    = "dsp",
	name        = "QV MIDI Log",
	category    = "Utility",
	license     = "GPL-3.0-or-later",
	author      = "QV-KRT_free tests",
	description = [[Records the MIDI it receives, with absolute transport sample positions, into shared memory for the test session script; passes everything through.]]
}

-- Shared memory layout (integers): [0] number of events stored, then four
-- integers per event: transport sample, status, data 1, data 2.
local capacity = 4096

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 }, }
end

function dsp_init (rate)
	self:shmem ():allocate (1 + capacity * 4)
	self:shmem ():clear ()
end

function dsp_configure (ins, outs)
	n_out = outs
end

function dsp_runmap (bufs, in_map, out_map, n_samples, offset)
	ARDOUR.DSP.process_map (bufs, n_out, in_map, out_map, n_samples, offset)

	local ib = in_map:get (ARDOUR.DataType ("midi"), 0)
	if ib == ARDOUR.ChanMapping.Invalid then return end
	if not Session:transport_rolling () then return end

	local shm = self:shmem ()
	local data = shm:to_int (0):array ()
	local count = data[1]
	local start = Session:transport_sample ()

	for _, e in pairs (bufs:get_midi (ib):table ()) do
		if count < capacity then
			local bytes = e:buffer ():array ()
			local base = 1 + count * 4
			data[base + 1] = start + e:time ()
			data[base + 2] = bytes[1]
			data[base + 3] = e:size () > 1 and bytes[2] or 0
			data[base + 4] = e:size () > 2 and bytes[3] or 0
			count = count + 1
		end
	end
	data[1] = count
end
