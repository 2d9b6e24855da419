#pragma once
// The Windows font names the program and its settings use map to installed faces: the Japanese ones to
// the IPA fonts (metric-compatible), "Times New Roman" to a serif face. The settings keep the names.
void InstallFontSubstitutions();
