#pragma once
// The page components' own widgets. The program calls this once, before it makes any view.
void RegisterComponentWidgets();
