// Where the viewer's world (its data set) is, and entering it before the
// machine is switched on.  One rule:
//
//   1. WORLD, when the command line names one;
//   2. else the current folder, when it holds tables.dat;
//   3. else the default maze that came with the program, found from the
//      program's own folder (/proc/self/exe), never from the current folder
//      or the environment: share/mazewalk/data of its install, or data/ of
//      its build (the program in bin/ beside it).
//
// The run enters that folder; a relative path in a setting that names a file
// (a key script or an output, from the environment or the command line) is
// made absolute first, so that it keeps meaning the folder the command was
// typed in, and is still shown as it was typed.  A current folder that cannot be named (removed
// while a shell stood in it) is refused, rather than paths resolved against
// some other folder.
//
// Not checked here: the data set's files.  The program reads them and says
// what is wrong with one; the note (WorldNote) then names the folder.  What
// the run may not write over is told (WorldFileAt): the data set's files,
// among them the pictures bitmaps.def names, which is read here for that
// alone and only when an output is named as a picture could be (opened
// without waiting, a regular file only).
#pragma once

#include <string>
#include <vector>

#include "platform/run/settings.h"

namespace pc {

struct WorldChoice {
    enum class From { kGiven, kCurrent, kDefault, kNowhere } from = From::kCurrent;
    std::string folder;   // the folder to enter; "" for the current one
};

// The folders a default maze may be in, for a program in `programFolder`
// (the install's first, then the build's); none when that is "".
std::vector<std::string> DefaultWorldFolders(const std::string& programFolder);

// The rule above, on the current folder.  kNowhere: no WORLD, no tables.dat
// here and none in any of `defaults`; the run stays in the current folder.
WorldChoice ChooseWorld(const std::string& given, const std::vector<std::string>& defaults);

// Chooses the world for the program that is running and enters it.  Returns
// the settings to switch the machine on with, over the environment's: the
// command line's, with every file path made absolute when a folder was
// entered (the environment's paths too, added here for that).  False with
// *error set to one line when the current folder cannot be named or the
// folder cannot be entered.
bool EnterWorld(const std::string& given, const std::vector<Setting>& commandLine,
                std::vector<Setting>* settings, std::string* error);

// Whether an output written to `path` would write over a file of the
// world the run is in (chosen by EnterWorld): tables.dat, world.map,
// bitmaps.def, and for a name that ends .pcx or .pal, face0.pcx to
// face4.pcx and the palette and pictures that bitmaps.def names (its first
// 18 names, white space between them: the first with .pal, the others with
// .pcx), whether each exists yet or not.  The world's name for the file
// ("world.map"), or "" when it is none, or when the program walks no world.
std::string WorldFileAt(const std::string& path);

// One line that names the world entered, for a fatal end (a file missing or
// broken); "" when the run stayed in the folder it was started in with a
// data set there.
const std::string& WorldNote();

// One line to say as the run starts, "" for none: the current folder holds
// a world.map but no tables.dat, and the default world is walked instead.
const std::string& WorldNotice();

} // namespace pc
