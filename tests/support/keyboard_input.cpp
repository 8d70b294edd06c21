/*
 * Turns keys into down and up events and hands each chord to SendInput as one batch, so no other
 * input lands between its keys; text is typed as one such chord per character.
 */
#include "keyboard_input.h"

#include <vector>

namespace testing_support {

namespace {

INPUT Key(WORD key, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

bool Send(std::vector<INPUT>& inputs) {
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

}  // namespace

bool PressKeys(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    for (WORD key : keys) inputs.push_back(Key(key, false));
    for (auto key = keys.end(); key != keys.begin();) inputs.push_back(Key(*--key, true));
    return Send(inputs);
}

bool TypeText(const std::string& text) {
    for (char c : text) {
        // On a US layout 'A' maps to 0x0141: Shift plus key 0x41. A result of -1 stops the typing,
        // with earlier characters already sent.
        const SHORT mapped = VkKeyScanA(c);
        if (mapped == -1) return false;
        const WORD key = LOBYTE(mapped);
        const bool shift = (HIBYTE(mapped) & 1) != 0;
        if (!(shift ? PressKeys({VK_SHIFT, key}) : PressKeys({key}))) return false;
    }
    return true;
}

}  // namespace testing_support
