// Drawing the view from columnRecords into ScreenBuffer and onto the screen.
#pragma once

void DrawView();
