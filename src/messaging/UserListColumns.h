#pragma once
// Columns of the user list `LstView`, left to right; a row's text is the computer name and its last
// column "No" holds the entry index.

namespace TalveskB::LstCol {
constexpr int ComputerName = 0;
constexpr int UserName = 1;
constexpr int IPAddress = 2;
constexpr int LocalPort = 3;
constexpr int AddFolderName = 4;
constexpr int No = 5;
constexpr int Last = No;
} // namespace TalveskB::LstCol
