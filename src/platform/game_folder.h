#pragma once
// Where the game's run-time files (data/ and font.ttf) are looked for.

// The folder they are in, ending in a slash, or "" for the working folder. On
// Windows that is the program's own folder, so that the game runs wherever it
// was unzipped, started from any working folder; elsewhere the working folder
// (the installed game's start script changes into its data folder).
const char *game_folder();

// Tests run the game's code on files in a folder of their choosing: from here
// on game_folder() answers `folder` ("" for the working folder); null gives
// the default back.
void use_game_folder(const char *folder);
