// The creation operations of the control classes of the start, scan and results pages.
// Each registers its class, creates the class's one window as a child of the main window
// and returns its handle (null on failure); the caller keeps it in controls().
#pragma once

#include <windows.h>

namespace vorunda {

// The start page and the window chrome, in the order start-up creates them.
HWND createIndicatorBar();
HWND createCloseButton();
HWND createMinimizeButton();
HWND createHelpButton();
HWND createHelpStatic();
HWND createScannedFileNameStatic();
HWND createLinkStatic();
HWND createBottomLeftStatic();
HWND createTopLeftPanelStatic();
HWND createTopMiddlePanelStatic();
HWND createTopRightPanelStatic();
HWND createScanningStatic();
HWND createStartButton();
HWND createLicenseAgreementCheckBox();
HWND createLicenseAgreementLink();

// The results page.
HWND createNextButton1();
HWND createBuyNowButton();
HWND createInfoWindow();
HWND createRedWarningPanel();
HWND createSaveLogStatic();

// The exit page; the radio buttons, their labels and their details by number (1-4, null
// for any other).
HWND createPreviousButton();
HWND createRadioButton(int number);
HWND createRadioStatic(int number);
HWND createRadioDetailsStatic(int number);
HWND createNextButton2();

}  // namespace vorunda
