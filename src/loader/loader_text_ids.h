// Ids of the loader's string table: the texts a person sees, one table per
// language in lang/CODE.rc (loader_language.h picks one). Plain defines:
// the resource files include this too.
#pragma once

// The caption of its window and message boxes.
#define IDS_LOADER_CAPTION 1
// The progress window's line.
#define IDS_LOADER_UNPACKING 2
// A damaged or cut-short download.
#define IDS_LOADER_DAMAGED 3
// The setup files could not be unpacked: %s the folder, %s what failed
// (the run log's words).
#define IDS_LOADER_UNPACK_FAILED 4
// The folder named in that message when there is no temporary folder: the
// words that stand for %s in that language's sentence (in the case it
// takes there, or the rest of the phrase: "nella cartella %s" with
// "temporanea").
#define IDS_LOADER_TEMPORARY_FOLDER 5
// setup.exe could not be started.
#define IDS_LOADER_NOT_STARTED 6
// Each language file's code for it ("de", "pt-BR"), as "-lang" takes it.
#define IDS_LOADER_LANGUAGE_CODE 15
