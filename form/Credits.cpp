/*
 * Builds the text from a std::string onwards, because + cannot join two plain string literals.
 */
#include "Credits.h"

#include "CreditsNames.h"

std::string CreditsText()
{
    return std::string("Logiciel creer par : ") + PUISSANCE_AUTHOR_NAME + "\n" + PUISSANCE_AUTHOR_EMAIL + ".\n\n"
           + "Merci a " + PUISSANCE_CONTRIBUTOR1 + ", " + PUISSANCE_CONTRIBUTOR2 + " et " + PUISSANCE_CONTRIBUTOR3
           + " pour leurs calculs recuperes \n" + "sur differents forums.\n";
}
