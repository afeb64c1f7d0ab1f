// Form1's links: the five counts of indexed pages, the upgrade link and the banner open pages.
#include "window/form1.h"

void Form1::Label2_Click() {}

void Form1::Picture1_Click() {}

void Form1::countLabel_Click(int) {}

void Form1::OpenSite(const std::string&) {}
