#pragma once
// Changes one field of a row of the user list by its column, as a test sets up a row that the program
// would have made so.
#include "messaging/UserListColumns.h"
#include "messaging/UserRows.h"

inline void SetUserRowText(TalveskB::UserRows& rows, int position, int column, const QString& text)
{
    using namespace TalveskB;
    UserRow row = rows.At(position);
    QString* fields[] = {&row.ComputerName, &row.UserName, &row.IPAddress,
                         &row.LocalPort,    &row.AddFolderName, &row.No};
    *fields[column] = text;
    rows.Set(rows.RowAt(position), row);
}
