-- Helpers for the headless-Ardour tests: run by ardour7-lua with the dummy
-- backend. The driver (ardour_host_test.py) sets QV_FORMAT and appends the
-- steps of one test to this file. Everything printed for the driver starts
-- with a keyword: MIDI, HOST, SAVED, INFO or FAIL.

QV = {}

QV.format = os.getenv ("QV_FORMAT")
QV.rate = 48000
QV.bpm = 120
QV.track_name = "seq"

local plugin_ids = {
	VST  = { "QV-KRT_free", ARDOUR.PluginType.LXVST },
	VST3 = { "QV-KRT_free", ARDOUR.PluginType.VST3 },
	LV2  = { "https://zo-revirid.invalid/plugins/qv-krt-free", ARDOUR.PluginType.LV2 },
}

-- The interpreter's own print goes through a C++ stream that is flushed
-- only at exit; the driver reads lines as C stdio writes them.
io.stdout:setvbuf ("line")
function print (...)
	local parts = {}
	for i = 1, select ("#", ...) do parts[#parts + 1] = tostring ((select (i, ...))) end
	io.stdout:write (table.concat (parts, " "), "\n")
end

-- Stops the test: the driver runs the steps under pcall, prints the message
-- as a FAIL line and closes the session before the interpreter exits.
function QV.fail (message)
	error (message, 0)
end

function QV.run (steps)
	local ok, message = pcall (steps)
	if not ok then print ("FAIL " .. tostring (message)) end
	if QV.session then close_session () end
end

local function samples_per_beat ()
	return QV.rate * 60 / QV.bpm
end

-- The plug-in insert and the MIDI logger of the test track.
local function find_processors (route)
	local plug, log
	local i = 0
	while true do
		local proc = route:nth_plugin (i)
		if proc:isnil () then break end
		local name = proc:display_name ()
		if name == "QV MIDI Log" then log = proc elseif name ~= "QV MIDI Note" then plug = proc end
		i = i + 1
	end
	if not plug then QV.fail ("plug-in not found on the track") end
	if not log then QV.fail ("MIDI logger not found on the track") end
	return plug, log
end

-- Every automatable control of the plug-in, by parameter identifier. VST
-- and VST3 parameters are plug-in ports named by their display names (the
-- driver passes QV_NAMES, identifier -> display name); LV2 parameters are
-- patch properties named "property-<URI of the parameter>", whose ids are
-- URIDs, so the small range they come from is searched.
local function collect_controls (plug)
	local pi = plug:to_insert ()
	local au = pi:to_automatable ()
	local controls = {}
	local count = 0
	local by_name = {}
	for identifier, name in pairs (QV_NAMES or {}) do by_name[name] = identifier end

	local function add (param)
		local ac = au:automation_control (param, false)
		if ac:isnil () then return end
		local key
		if QV.format == "LV2" then
			key = ac:name ():match (":([%w_]+)$")
		else
			key = by_name[ac:name ()]
		end
		if key then
			controls[key] = ac
			count = count + 1
		end
	end

	if QV.format == "LV2" then
		-- The Lua bindings do not name this automation type; it follows
		-- PluginAutomation in Ardour's enumeration.
		local property = ARDOUR.AutomationType.PluginPropertyAutomation or (ARDOUR.AutomationType.PluginAutomation + 1)
		for id = 1, 4000 do
			add (Evoral.Parameter (property, 0, id))
		end
	else
		for id = 0, pi:plugin (0):parameter_count () - 1 do
			add (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, id))
		end
	end
	return controls, count
end

local function attach (session)
	local route = session:route_by_name (QV.track_name)
	if route:isnil () then QV.fail ("track not found") end
	QV.session = session
	QV.route = route
	QV.plug, QV.log = find_processors (route)
	QV.controls, QV.control_count = collect_controls (QV.plug)
	print ("INFO controls " .. QV.control_count)
end

-- A new session with the test track. With a note number, a generator before
-- the plug-in sends that note once when the transport first rolls.
function QV.create (dir, name, note)
	local session = create_session (dir, name, QV.rate)
	if not session then QV.fail ("cannot create session") end

	local midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
	local tracks = session:new_midi_track (midi, midi, false, ARDOUR.PluginInfo (), nil, nil, 1, QV.track_name,
	                                       ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
	if tracks:size () ~= 1 then QV.fail ("cannot create track") end
	local track = tracks:front ()

	local id = plugin_ids[QV.format]
	local plug = ARDOUR.LuaAPI.new_plugin (session, id[1], id[2], "")
	if plug:isnil () then QV.fail ("cannot load the " .. QV.format .. " plug-in") end
	track:add_processor_by_index (plug, 0, nil, true)

	local log = ARDOUR.LuaAPI.new_luaproc (session, "QV MIDI Log")
	if log:isnil () then QV.fail ("cannot load the MIDI logger") end
	track:add_processor_by_index (log, 1, nil, true)

	if note then
		local generator = ARDOUR.LuaAPI.new_luaproc (session, "QV MIDI Note")
		if generator:isnil () then QV.fail ("cannot load the note generator") end
		track:add_processor_by_index (generator, 0, nil, true)
		ARDOUR.LuaAPI.set_processor_param (generator, 0, note)
	end

	sleep (0.5)
	attach (session)
end

function QV.open (dir, name)
	local session = load_session (dir, name)
	if not session then QV.fail ("cannot load session") end
	sleep (0.5)
	attach (session)
end

-- Host values are normalised for the driver: the control's value within its
-- range. VST3 reports stepped parameters as step numbers (value × (steps + 1),
-- capped), so those are floored back onto their step.
local function normalised (ac)
	local lower, upper = ac:lower (), ac:upper ()
	local v = ac:get_value ()
	if upper <= lower then return v end
	if QV.format == "VST3" and upper > 1 and math.abs (upper - math.floor (upper)) < 1e-6 then
		v = math.floor (v + 1e-6)
	end
	return (v - lower) / (upper - lower)
end

local function control (name)
	local ac = QV.controls[name]
	if not ac then QV.fail ("no host control named '" .. name .. "'") end
	return ac
end

-- Sets a parameter through the host's control, as a generic editor or an
-- automation lane would, from a normalised value.
function QV.set (name, n)
	local ac = control (name)
	local lower, upper = ac:lower (), ac:upper ()
	ac:set_value (lower + n * (upper - lower), PBD.GroupControlDisposition.NoGroup)
	sleep (0.1)
end

function QV.get (name)
	return normalised (control (name))
end

-- Lets the plug-in's timers and the host's process cycles run.
function QV.settle (seconds)
	sleep (seconds or 0.5)
end

-- Prints the host's value of every control: "HOST <tag> <value> <name>".
function QV.print_host_values (tag)
	local names = {}
	for name in pairs (QV.controls) do names[#names + 1] = name end
	table.sort (names)
	for _, name in ipairs (names) do
		print (string.format ("HOST %s %.6f %s", tag, normalised (QV.controls[name]), name))
	end
end

-- Rolls from the start for the given number of beats and prints the MIDI the
-- plug-in sent in that range: "MIDI <tag> <sample> <status> <data1> <data2>".
function QV.roll (tag, beats)
	local s = QV.session
	local length = math.floor (beats * samples_per_beat ())
	s:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	sleep (0.3)

	local shm = QV.log:to_insert ():plugin (0):to_luaproc ():shmem ()
	shm:to_int (0):array ()[1] = 0

	s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	local waited = 0
	while s:transport_sample () < length + s:get_block_size () do
		sleep (0.05)
		waited = waited + 0.05
		if waited > beats * 60 / QV.bpm + 20 then QV.fail ("transport did not roll") end
	end
	s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	sleep (0.3)

	local data = shm:to_int (0):array ()
	local n = 0
	for i = 0, data[1] - 1 do
		local base = 1 + i * 4
		if data[base + 1] < length then
			print (string.format ("MIDI %s %d %d %d %d", tag, data[base + 1], data[base + 2], data[base + 3], data[base + 4]))
			n = n + 1
		end
	end
	print (string.format ("INFO %s events %d", tag, n))
end

function QV.save (tag)
	QV.session:save_state (tag, false, false, false, false, false)
	print ("SAVED " .. tag)
end

-- Saves the plug-in's current state as a host preset and returns its record.
function QV.save_preset (name)
	local record = QV.plug:to_insert ():plugin (0):save_preset (name)
	if not record.uri or record.uri == "" then QV.fail ("cannot save preset " .. name) end
	print ("INFO preset " .. record.uri)
	return record
end

function QV.load_preset (record)
	if not QV.plug:to_insert ():plugin (0):load_preset (record) then QV.fail ("cannot load preset") end
	sleep (0.3)
end

function QV.close ()
	close_session ()
	QV.session = nil
end
