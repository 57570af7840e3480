// The exit page on the real windows: the page changes of the results page's and the exit
// page's buttons, the choice, and carrying it out.
#pragma once

namespace vorunda {

struct ProgramContext;  // ui/program_context.h

// NextButton1's click: builds the exit page the first time, shows it later; only on the
// results page.
void openExitPage(ProgramContext& context);

// PreviousButton's click: the window goes back from the exit page to the results page
// (through returnToResultsPage); only on the exit page.
void backFromExitPage(ProgramContext& context);

// A radio button or label (1-4) went down; a changed choice is announced by the radio
// buttons that lost and gained it.
void chooseExit(ProgramContext& context, int number);

// NextButton2's click: the chosen exit (links, reminder) and the main window closed.
void carryOutExitChoice(ProgramContext& context);

}  // namespace vorunda
