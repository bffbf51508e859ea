#pragma once

#include <QString>

#include <optional>

// The text pdftotext finds in a PDF file, line by line as laid out on the page, with the blanks
// removed so that a row of cells reads as one line; empty when poppler-utils is not installed, so
// the caller can skip.
std::optional<QString> PdfText(const QString& pdf);
