#pragma once
// The project commands of the main window: New, open a project (lxp, lx5), open older lx4 and
// lx2/lx3 files, recover an auto-save backup, Save, Save As, and the change of controller
// type. The main window's handlers call these one to one. They take their files from the
// common dialogs, reach the windows through core::projectUi(), and leave their outcome in the
// shared state (after MenuSave_Click a SheetModified still set means nothing was saved).
//
// A command that replaces the project and fails leaves the previous project loaded as it was.
#include <QString>

namespace ProjectCommands {

void MenuNew_Click();
void MenuLoadFileLxp_Click();
void MenuLoadFile4_Click();
void MenuLoadFileOld_Click();
void MenuSave_Click();
void MenuSaveFileAs_Click();
// Writes the titled project to ProjectFile, clears the modified flag and shows the file in the
// caption; a failure is shown and logged after the prefix. A recovered project's first save asks
// before it replaces an existing file of its name. False when nothing was written.
bool SaveToProjectFile(const QString& logPrefix);
void MenuBackup_Click();
// Before the auto-save may write the backup of the project's name (after an open, a recovery,
// Save As, or a New saved), a backup of that name that differs from the file the project was read
// from holds work no file keeps (a crash's, whatever the files' times say). The open asks whether
// to recover it; No sets it aside under a name of its own that the recover command still lists.
// The open command asks this itself, except for the project of the command line: the main window
// asks once it is shown.
void OfferBackup();
// The auto-save's own check, for a name no command checked: a backup that differs from the
// project's file is set aside, logged only (the auto-save is silent); where another run writes the
// project's backup, this run's goes beside it. The file the auto-save may write, empty for none.
QString ClaimAutoSaveBackup();
// The auto-save wrote the backup: it is this run's as it now is on disk.
void AutoSaveWritten();
// Selects the chosen model and carries the project's editable files (user C file, DefVar.h,
// messaggi.s20 between panels) from the old model's folder into the new one's; a file the new
// model has no use for stays behind, and the user is told its path; a later change to a model
// that uses it again brings it back. A file of the new folder the project does not carry is asked
// about: taken by default, or copied aside (the question says where) for the template. Cancelled
// or failed, every model folder stays byte for byte.
void MenuTipoPLC_Click();

} // namespace ProjectCommands
