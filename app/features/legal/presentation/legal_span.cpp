/*
 * Builds rich text run by run, nesting bold around italic around code, and joins the pieces
 * without separators.
 */
#include "features/legal/presentation/legal_span.h"

namespace quorvel {

QString legalSpan(const LegalRuns& runs) {
  QString html;
  for (const LegalInline& run : runs) {
    QString piece = run.text.toHtmlEscaped();
    // Done after escaping, which would otherwise turn the inserted tag into visible text.
    piece.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    if (run.code) piece = QStringLiteral("<span style=\"background-color:#F5F7FA\">") + piece + QStringLiteral("</span>");
    if (run.italic) piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
    if (run.bold) piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
    html += piece;
  }
  return html;
}

}  // namespace quorvel
