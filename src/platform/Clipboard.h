#pragma once

namespace Platform {

// Whether another program has the clipboard open at this moment. Windows lets one program at a
// time open it, and Qt's writes wait for it inside their call; knowing first lets the caller
// try again later without freezing the window. Elsewhere the clipboard is never held so.
bool clipboardHeldElsewhere();

}  // namespace Platform
