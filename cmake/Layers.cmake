# Who may include whom: the one table of the code's layers.
#
# The tiers come first: each sees itself and the tiers before it (the build gives each its own include
# root, see CMakeLists.txt). Inside engine/ and game/ every folder has a row naming what its files may
# include besides their own folder:
#
#   rutmark_layer(<folder> [<folder or lower tier>...] [LOOP <folder>...])
#
# A file belongs to the longest row that holds it, so engine/render/gl is apart from engine/render.
# A tier name (engine, game) stands for all of its folders. Engine rows form no loop: each folder
# includes only folders below it. A game row may name under LOOP a folder above it that it still
# calls, with the call that needs it; without its LOOP entries the table forms no loop either.
# cmake/CheckLayering.cmake holds every #include under these rows (CTest: layering.*), so a new edge
# is an edit of this file.

set(RUTMARK_TIERS engine game content app service)

set(RUTMARK_LAYERS "")
function(rutmark_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LOOP")
  set(RUTMARK_LAYERS ${RUTMARK_LAYERS} ${folder} PARENT_SCOPE)
  set(RUTMARK_LAYER_USES_${folder} ${arg_UNPARSED_ARGUMENTS} PARENT_SCOPE)
  set(RUTMARK_LAYER_LOOPS_${folder} ${arg_LOOP} PARENT_SCOPE)
endfunction()

# ---- engine/, from the bottom up
rutmark_layer(engine/core)
rutmark_layer(engine/serial)
rutmark_layer(engine/prefs)
rutmark_layer(engine/input      engine/core)
rutmark_layer(engine/render     engine/core)
rutmark_layer(engine/audio      engine/core)
rutmark_layer(engine/anim       engine/core)
rutmark_layer(engine/net        engine/core)
rutmark_layer(engine/services   engine/core engine/net)
rutmark_layer(engine/physics    engine/core engine/render)
rutmark_layer(engine/terrain    engine/core engine/physics)
rutmark_layer(engine/vehicle    engine/core engine/physics engine/render engine/audio)
rutmark_layer(engine/tyres      engine/core engine/physics engine/vehicle)
rutmark_layer(engine/ui         engine/core engine/input engine/prefs engine/render)
# Painting decals into textures: through a camera's hits on mesh colliders, or a projector's stamp.
rutmark_layer(engine/paint      engine/core engine/render engine/physics)
rutmark_layer(engine/headless   engine/core engine/input engine/prefs engine/render engine/ui)
rutmark_layer(engine/window     engine/core engine/input)
# A replay keeps the input and scripted taps of a run and the store it started from.
rutmark_layer(engine/replay     engine/core engine/input engine/prefs engine/ui)
# Backends sit on what they draw or play.
rutmark_layer(engine/render/gl  engine/core engine/render engine/terrain engine/ui)
rutmark_layer(engine/audio/sdl  engine/core engine/audio)

# ---- game/: the records and the save store are below everything; the car spawner and the player car
# (flow) are what most subsystems follow.
rutmark_layer(game/data      engine)
rutmark_layer(game/online    engine game/data
  LOOP
    game/garage    # the advert button pays its coins (MoneyManager.AddMoney) and marks today's advert (DailyAd.ShowdAd)
)
rutmark_layer(game/garage    engine game/data game/online
  LOOP
    game/events    # the map panels' buttons are game-event calls (GameEventManager); the map's sound is muted on a
                   # pause, game over and finish (GameEventManager, OnFinishTrigger)
    game/cameras   # the map's sound is muffled in the first-person view (CameraRigiBody.OnCamera)
    game/flow      # the map panels reload the map, go to the garage and store the car's place; the garage menu
                   # swaps the preview car, opens the loading overlay and the loader scene
    game/vehicle   # closing the tuning page stores the car's tuning (CarBuilder), the lights page its lamps
                   # (LightSystem); the power classes (PhysicsProfile)
    game/online    # the map and car choices are reported to the telemetry service (VardoServices)
    game/controls  # the in-map settings hand the control type to its chooser (ControlStyleGroup)
)
rutmark_layer(game/hauling   engine game/data game/garage
  LOOP
    game/events    # no coupling while an event runs, and an event start releases the trailer (OnStartTrigger)
    game/flow      # trailers follow the player car's respawns and safe positions (CarPlayer.OnRespawn, OnSetPos)
    game/controls  # no coupling on a garage car (CustomInput.isGarage)
)
rutmark_layer(game/ambience  engine game/data)
rutmark_layer(game/flow      engine game/data game/garage game/hauling game/online
  LOOP
    game/events    # the player car follows the game events, the start and the finish (CarPlayer)
    game/cameras   # the loading overlays open and close the driving cameras' blur (CamBlur)
    game/controls  # the spawner marks a garage car on its input (CustomInput.isGarage); the player car reads it
    game/vehicle   # freezing the player car pauses its fuel burn (FuelSystem.pause)
)
rutmark_layer(game/cameras   engine game/data game/flow game/vehicle
  LOOP
    game/controls  # the orbit camera leaves touches alone while the slide throttle is held (InputAPI.SlideGaz);
                   # the showroom's cars are garage cars (CustomInput.isGarage)
)
rutmark_layer(game/vehicle   engine game/data game/flow game/garage
  LOOP
    game/controls  # the wheels follow the main settings only on a garage car (CustomInput.isGarage); the
                   # launch help stands back without a gas pedal (InputAPI.GPedal); the brake lamps follow
                   # the pedals and the hand brake (CustomInput); the cab's gauges follow the driving
                   # readout (GUICarHUD)
    game/events    # a dry tank stops a running event's clock and a refill starts it (GameEventManager)
)
# The timed events stand on the car (start point, freeze), its knocks, the coins and the level.
rutmark_layer(game/events    engine game/data game/flow game/garage game/online game/vehicle)
rutmark_layer(game/controls  engine game/data game/flow game/cameras game/events game/garage game/vehicle)
rutmark_layer(game/terrain   engine game/data game/flow game/controls game/vehicle
  game/cameras     # the water surfaces rest while the first-person view is on (CameraRigiBody.OnCamera)
)

# ---- the scenes and templates, and the programs
rutmark_layer(content  engine game)
rutmark_layer(app      engine game content)
# The game web service stands apart: it includes nothing of the game or its engine.
rutmark_layer(service)
