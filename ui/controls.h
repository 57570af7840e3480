// What the controls of the row table do that is their own: their paints (drawing into the
// control's device context inside BeginPaint/EndPaint, from their row's picture, font
// group, place and caption box) and the clicks that are more than one call. The rows
// themselves are in ui/controls/control_table.cpp.
#pragma once

#include <windows.h>

#include <string>

#include "ui/controls/control_table.h"

namespace vorunda {

// A picture with its caption: StartButton, NextButton1, BuyNowButton, PreviousButton and
// NextButton2.
void paintPictureButton(HWND window, HDC dc, const ControlRow& row);
// A counter panel (TopLeft/TopMiddle/TopRightPanelStatic): the picture, then the count's
// text; the panel's pending view bit is taken first.
void paintCounterPanel(HWND window, HDC dc, const ControlRow& row);

// The exit page's choices: the radio button (selected picture when its number is the exit
// choice), its label and its details; the button or label going down chooses the number.
void paintChoiceButton(HWND window, HDC dc, const ControlRow& row);
void paintChoiceLabel(HWND window, HDC dc, const ControlRow& row);
void paintChoiceDetails(HWND window, HDC dc, const ControlRow& row);
void choiceClicked(HWND window);
// The names of a choice's radio button and label (its label text) and of its details.
std::u16string choiceLabelName(const ProgramContext& context, const ControlRow& row);
std::u16string choiceDetailsName(const ProgramContext& context, const ControlRow& row);

// The names of the window's close and minimize buttons.
std::u16string closeButtonName(const ProgramContext& context, const ControlRow& row);
std::u16string minimizeButtonName(const ProgramContext& context, const ControlRow& row);

// IndicatorBar's own window procedure: it works after its paint (the timer, the taskbar).
LRESULT CALLBACK indicatorBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void paintHelpButton(HWND window, HDC dc, const ControlRow& row);
void paintHelpStatic(HWND window, HDC dc, const ControlRow& row);
void paintScanLine(HWND window, HDC dc, const ControlRow& row);
void paintWebsiteLink(HWND window, HDC dc, const ControlRow& row);
void paintNoticeLine(HWND window, HDC dc, const ControlRow& row);
void paintScanningCaption(HWND window, HDC dc, const ControlRow& row);
void paintTermsBox(HWND window, HDC dc, const ControlRow& row);
void paintTermsLink(HWND window, HDC dc, const ControlRow& row);
void paintInfoPanel(HWND window, HDC dc, const ControlRow& row);
void paintSaveLogLink(HWND window, HDC dc, const ControlRow& row);
void saveLogClicked(HWND window);
void paintWarningPanel(HWND window, HDC dc, const ControlRow& row);

}  // namespace vorunda
