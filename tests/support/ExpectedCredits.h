#pragma once
// The about window's credits exactly as it shows them, with the names a build gets by
// default (the cache variables PUISSANCE_AUTHOR_NAME, PUISSANCE_AUTHOR_EMAIL and
// PUISSANCE_CONTRIBUTOR1..3).

inline constexpr char ExpectedCredits[] = "Logiciel creer par : Auteur\n"
                                          "auteur@example.org.\n"
                                          "\n"
                                          "Merci a Premier, Deuxieme et Troisieme pour leurs calculs recuperes \n"
                                          "sur differents forums.\n";
