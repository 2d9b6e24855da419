#pragma once
// The quoting of a text for a reply.
#include <QString>

namespace TalveskB {

// The source text with QuoteString before each line when Quote is not "0"; unchanged otherwise.
QString QuoteText(const QString& source);

} // namespace TalveskB
