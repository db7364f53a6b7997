# The generator of the wave rows that are not typed by hand. It is run by
# hand (the command is the first line of its output) and its output,
# game/campaign/world/WaveTablesGenerated.h, is committed: nothing builds it
# into the game.
add_executable(keld_wave_tables wave_tables/main.cpp)
target_include_directories(keld_wave_tables PRIVATE ${PROJECT_SOURCE_DIR})
