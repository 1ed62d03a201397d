#pragma once
// Every custom event type and class of the document layer: queries and changes of the
// documents, job and status notifications, and the events between panels and their owners.
#include "velquin/events/doc_events.h"
#include "velquin/events/job_events.h"
#include "velquin/events/hotspot_events.h"
#include "velquin/events/panel_events.h"
