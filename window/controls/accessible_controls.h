// What screen readers see of the window's own kinds of control: the window as a frame, labels and
// the picture box with the press action when they answer clicks, which runs their click handler.
#pragma once

// Registers the interfaces with Qt's accessibility; once is enough, more calls do nothing.
void installAccessibleControls();
