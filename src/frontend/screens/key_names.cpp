/*
 * Turns a binding's key code into the text shown for it. Two number ranges are worked out by
 * arithmetic, the remaining known codes come from a fixed table, and any other code falls back to
 * its decimal digits, so the result is never empty.
 */
#include "frontend/screens/key_names.h"

#include <array>

namespace morvath {

namespace {

struct NamedKey {
    std::uint32_t code;
    const wchar_t* name;
};

// Letters and digits are their own character; function keys F1..F24 are 112..135.
constexpr std::array<NamedKey, 64> kNamedKeys = {{
    {1, L"Left mouse"},   {2, L"Right mouse"},    {4, L"Middle mouse"},  {8, L"Backspace"},
    {9, L"Tab"},          {12, L"Num 5"},         {13, L"Enter"},        {16, L"Shift"},
    {17, L"Ctrl"},        {18, L"Alt"},           {19, L"Pause"},        {20, L"Caps Lock"},
    {27, L"Esc"},         {32, L"Space"},         {33, L"Page Up"},      {34, L"Page Down"},
    {35, L"End"},         {36, L"Home"},          {37, L"Left"},         {38, L"Up"},
    {39, L"Right"},       {40, L"Down"},          {44, L"Print Screen"}, {45, L"Insert"},
    {46, L"Delete"},      {91, L"Left Windows"},  {92, L"Right Windows"}, {93, L"Application"},
    {96, L"Num 0"},       {97, L"Num 1"},         {98, L"Num 2"},        {99, L"Num 3"},
    {100, L"Num 4"},      {101, L"Num 5"},        {102, L"Num 6"},       {103, L"Num 7"},
    {104, L"Num 8"},      {105, L"Num 9"},        {106, L"Num *"},       {107, L"Num +"},
    {109, L"Num -"},      {110, L"Num Del"},      {111, L"Num /"},       {144, L"Num Lock"},
    {145, L"Scroll Lock"}, {160, L"Shift"},       {161, L"Right Shift"}, {162, L"Ctrl"},
    {163, L"Right Ctrl"}, {164, L"Alt"},          {165, L"Right Alt"},   {186, L";"},
    {187, L"="},          {188, L","},            {189, L"-"},           {190, L"."},
    {191, L"/"},          {192, L"`"},            {219, L"["},           {220, L"\\"},
    {221, L"]"},          {222, L"'"},            {226, L"\\"},          {3, L"Break"},
}};

constexpr std::uint32_t kF1 = 112;
constexpr std::uint32_t kF24 = 135;

}  // namespace

std::wstring keyName(std::uint32_t code) {
    // Only capitals are tested, because the codes of lower-case letters belong to other keys: 97
    // is 'a' as a character but "Num 1" in the table.
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return std::wstring(1, static_cast<wchar_t>(code));
    // Code 116 gives 116 - 112 + 1 = 5, so "F5".
    if (code >= kF1 && code <= kF24) return L"F" + std::to_wstring(code - kF1 + 1);
    // The table is not sorted (3 stands last), so it is searched from the front. Names repeat, as
    // with 12 and 101 for "Num 5", so a name can't be turned back into one code.
    for (const NamedKey& key : kNamedKeys) {
        if (key.code == code) return key.name;
    }
    return std::to_wstring(code);
}

}  // namespace morvath
