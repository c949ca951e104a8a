/*
 * Supplies the fixed English wording for the account screens through one-line functions that
 * return a QString. Nothing is stored and no call depends on another, so they can be called in any
 * order and without an instance. Two entries forward to KitTexts, so wording shared with the kit
 * is changed there; the others are QStringLiteral, whose character data is laid out at compile
 * time and needs no heap allocation when read.
 */
#include "features/auth/presentation/auth_texts.h"

#include "shared/widgets/kit_texts.h"

namespace quorvel {

// Forwarded rather than spelled out, so this initial and the kit's cannot drift apart. It is not
// derived from brandName(), so a change of brand has to look at both.
QString AuthTexts::brandInitial() { return KitTexts::brandInitial(); }
QString AuthTexts::brandName() { return QStringLiteral("Quorvel"); }
QString AuthTexts::email() { return QStringLiteral("Email"); }
QString AuthTexts::password() { return QStringLiteral("Password"); }
QString AuthTexts::confirmPassword() { return QStringLiteral("Confirm Password"); }
QString AuthTexts::yourName() { return QStringLiteral("Your Name"); }
QString AuthTexts::restaurantName() { return QStringLiteral("Restaurant Name"); }
QString AuthTexts::country() { return QStringLiteral("Country"); }
QString AuthTexts::role() { return QStringLiteral("Role"); }
QString AuthTexts::signIn() { return QStringLiteral("Sign In"); }
QString AuthTexts::backToSignIn() { return QStringLiteral("Back to Sign In"); }
QString AuthTexts::forgotPassword() { return QStringLiteral("Forgot Password?"); }
QString AuthTexts::sendResetLink() { return QStringLiteral("Send Reset Link"); }
// The trailing space is part of the value: it leaves a gap before whatever is set after the
// question, and an exact comparison has to include it.
QString AuthTexts::noAccountYet() { return QStringLiteral("Don't have an account? "); }
QString AuthTexts::registerLink() { return QStringLiteral("Register"); }
QString AuthTexts::joinWithInvite() { return QStringLiteral("Join with an Invite"); }
QString AuthTexts::alreadyHaveAccount() { return QStringLiteral("Already have an account? "); }
QString AuthTexts::confirmDetailsTitle() { return QStringLiteral("Confirm your details"); }
QString AuthTexts::confirmDetailsHelp() { return QStringLiteral("Check these before creating your restaurant."); }
QString AuthTexts::editDetails() { return QStringLiteral("Edit Details"); }
QString AuthTexts::confirmAndCreate() { return QStringLiteral("Confirm and Create"); }
QString AuthTexts::businessCode() { return QStringLiteral("Business Code"); }
QString AuthTexts::inviteCode() { return QStringLiteral("Invite Code"); }
QString AuthTexts::continueLabel() { return QStringLiteral("Continue"); }
QString AuthTexts::setYourPassword() { return QStringLiteral("Set your password"); }
QString AuthTexts::goBack() { return QStringLiteral("Go Back"); }
QString AuthTexts::createAccount() { return QStringLiteral("Create Account"); }
QString AuthTexts::signOut() { return QStringLiteral("Sign Out"); }
QString AuthTexts::acceptAndContinue() { return QStringLiteral("Accept and Continue"); }
QString AuthTexts::tryAgain() { return KitTexts::tryAgain(); }
QString AuthTexts::sendEmailAgain() { return QStringLiteral("Send the Email Again"); }
QString AuthTexts::confirmedIt() { return QStringLiteral("I've Confirmed It"); }

}  // namespace quorvel
