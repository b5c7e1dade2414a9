#include <Qt>
#include <map>

#include "input/keys.h"

int virtualKeyOf(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return vk::f1 + (qtKey - Qt::Key_F1);
    static const std::map<int, int> table = {
        {Qt::Key_Backspace, vk::back},
        {Qt::Key_Tab, vk::tab},
        {Qt::Key_Backtab, vk::tab},
        {Qt::Key_Return, vk::enter},
        {Qt::Key_Enter, vk::enter},
        {Qt::Key_Shift, vk::shift},
        {Qt::Key_Control, vk::control},
        {Qt::Key_Alt, vk::alt},
        {Qt::Key_AltGr, vk::alt},
        {Qt::Key_Pause, 19},
        {Qt::Key_CapsLock, 20},
        {Qt::Key_Escape, vk::escape},
        {Qt::Key_Space, vk::space},
        {Qt::Key_PageUp, 33},
        {Qt::Key_PageDown, 34},
        {Qt::Key_End, vk::end},
        {Qt::Key_Home, vk::home},
        {Qt::Key_Left, vk::left},
        {Qt::Key_Up, vk::up},
        {Qt::Key_Right, vk::right},
        {Qt::Key_Down, vk::down},
        {Qt::Key_Insert, 45},
        {Qt::Key_Delete, vk::del},
        {Qt::Key_Meta, 91},
        {Qt::Key_Menu, 93},
        {Qt::Key_NumLock, 144},
        {Qt::Key_ScrollLock, 145},
        {Qt::Key_Semicolon, 186},
        {Qt::Key_Equal, 187},
        {Qt::Key_Plus, 187},
        {Qt::Key_Comma, 188},
        {Qt::Key_Minus, 189},
        {Qt::Key_Period, 190},
        {Qt::Key_Slash, 191},
        {Qt::Key_QuoteLeft, 192},
        {Qt::Key_BracketLeft, 219},
        {Qt::Key_Backslash, 220},
        {Qt::Key_BracketRight, 221},
        {Qt::Key_Apostrophe, 222},
    };
    const auto found = table.find(qtKey);
    return found != table.end() ? found->second : vk::other;
}
