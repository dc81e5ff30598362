#pragma once

// "Export...": asks for the file (its extension chooses schedule XML, schedule JSON or iCalendar; without one, the
// format is asked), the conference's time zone and, for the schedule XML, the day change (hinting at the earliest
// start, and warning before writing when events start before it); writes the programme atomically and shows how
// many events were exported and what was left out because it is on no day. The choices are remembered per database
// file and offered by its next export. "Website ..." (for a name without one of those extensions, or an existing
// folder) writes the programme as a static website into that folder, after asking whether people's contact data
// may be published.

class EditorContext;

void scheduleExportDB(EditorContext& ctx);
