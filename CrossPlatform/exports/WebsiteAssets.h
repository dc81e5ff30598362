#pragma once

// The website's own files that do not depend on the conference: the stylesheet, the search script and the pin.

const char* WebsiteStylesheet();
const char* WebsiteSearchScript();
const char* WebsitePinImage();
