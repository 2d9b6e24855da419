#pragma once
// The Windows font names the program and its settings use map to installed metric-compatible faces, so
// texts laid out in twips fit as they do on Windows: the Japanese ones to the IPA fonts (fonts-ipafont),
// "Times New Roman", "Arial" and "Courier New" to the Liberation fonts (fonts-liberation2). The settings
// keep the names.
void InstallFontSubstitutions();
