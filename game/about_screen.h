// The about screen: a button that opens ENet's licence notice and a button
// back to the main menu.
#pragma once
#include <string>

void runAboutScreen();

// Opens "LICENSE.enet.txt" of the working folder in the desktop's viewer.
// Never waits for the viewer, and ignores whether it could be started.
void openEnetLicense();

// A file URL for an absolute path: every byte other than an unreserved
// character or '/' is percent-encoded, so no path can change the URL's
// meaning.
std::string fileUrl(const std::string& absolutePath);
