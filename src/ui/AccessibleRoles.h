#pragma once

// Roles that screen readers get wrong from Qt's defaults for this program's widgets: the window,
// a plain QWidget, would be a "filler" rather than the frame of an application window, and the
// action note, a label, would be a text they do not read out when it appears.
namespace AccessibleRoles {

// Once, before the first widget is asked for its accessible interface; later calls do nothing.
void install();

}  // namespace AccessibleRoles
