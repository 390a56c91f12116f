#pragma once

class Form1;

// When the display goes away, Qt's xcb plugin ends the process with exit(): no close event
// runs, so nothing would be saved and a device on would stay on. While one of these lives, such
// an exit still saves and switches off, as a close does. Make it after the device library has
// been used: exit handlers run in reverse order, and this one must run before the library ends.
class UnloadAtUnexpectedExit
{
public:
    explicit UnloadAtUnexpectedExit(Form1 &window);
    ~UnloadAtUnexpectedExit();
    UnloadAtUnexpectedExit(const UnloadAtUnexpectedExit &) = delete;
    UnloadAtUnexpectedExit &operator=(const UnloadAtUnexpectedExit &) = delete;
};
