/* The routines every tick of the animation runs, from the loop's wake-up to
   the present, placed side by side ahead of the rest of the program's code, so
   that a tick after 30 ms asleep finds them on few pages and cache lines. The
   one list of them: the code carries no mark. A routine is named by its section
   (each function has its own, -ffunction-sections): its mangled name up to the
   parameters, so that a changed signature still matches (a C function's: its
   name); a renamed routine must be renamed here. Linked into the program by
   shell/CMakeLists.txt. */
SECTIONS
{
  .text.tick :
  {
    /* The loop: a turn, its timers, the present of what they drew. */
    *(.text._ZN12TApplication3RunE*)
    *(.text._ZN12TApplication4StepE*)
    *(.text._ZNK12TApplication12NextDeadlineE*)
    *(.text._ZN12TApplication12RunDueTimersE*)
    *(.text._ZN12TApplication8DispatchE*)
    *(.text._ZN12TApplication11EndDispatchE*)
    *(.text._ZN12TApplication10PresentAllE*)
    *(.text._ZN12TApplication9WidgetSetE*)
    *(.text._ZNK11TTimerQueue12NextDeadlineE*)
    *(.text._ZN11TTimerQueue7TakeDueE*)
    *(.text._ZN6TTimer4TickE*)
    /* The scene's tick: the band restored, the cloud drawn one pixel on. */
    *(.text._ZN6TForm111Timer1TimerE*)
    *(.text._ZN6TForm19DrawCloudE*)
    /* The controls and forms it draws through. */
    *(.text._ZN8TControl6CanvasE*)
    *(.text._ZNK8TControl10BoundsRectE*)
    *(.text._ZN9TPaintBox14RequireContextE*)
    *(.text._ZN20TControlCanvasTarget14RequireSurfaceE*)
    *(.text._ZN20TControlCanvasTarget7DamagedE*)
    *(.text._ZN20TControlCanvasTarget6WritesE*)
    *(.text._ZN20TControlCanvasTarget12WritesOriginE*)
    *(.text._ZN5TForm12HandleNeededE*)
    *(.text._ZN5TForm9AddDamageE*)
    *(.text._ZN5TForm13PresentDamageE*)
    /* The canvas: the band's copy, the cloud's ellipses, the store. */
    *(.text._ZN7TCanvas8CopyRectE*)
    *(.text._ZL12MakeCopyAxis*)
    *(.text._ZL6Offset*)
    *(.text._ZN7TCanvas7EllipseE*)
    *(.text._Z12PaintEllipse*)
    *(.text._ZL13TraceAndPaint*)
    *(.text._ZN14TEllipseTracerIlEC2E*)
    *(.text._ZN14TEllipseTracerIlE4NextE*)
    *(.text._ZN14TEllipseTracerInEC2E*)
    *(.text._ZN14TEllipseTracerInE4NextE*)
    *(.text._ZNK18TEllipseRowPainter4PairE*)
    *(.text._ZN7TBitmap14RequireSurfaceE*)
    *(.text._ZN7TBitmap6WritesE*)
    *(.text._Z13RestFontFacesv)
    /* The accessibility bridge's part of a turn (without a bridge, a test or two). */
    *(.text._ZN10TAtspiLoop15DeliverRequestsE*)
    *(.text._ZN10TAtspiLoop8SleepForE*)
    *(.text._ZN10TAtspiLoop4WokeE*)
    /* X11: the wait, the present and its fence. */
    *(.text._ZN12_GLOBAL__N_113TX11WidgetSet10WaitEventsE*)
    *(.text._ZN12_GLOBAL__N_113TX11WidgetSet3NowE*)
    *(.text._ZN18TX11ConnectionWait4WaitE*)
    *(.text._ZN13TX11Presenter6SettleE*)
    *(.text._ZNK13TX11Presenter11AnyInFlightE*)
    *(.text._ZN11TX11Context5FlushE*)
    *(.text._ZN13TX11Presenter5FenceE*)
    *(.text._ZN10TX11Window7PresentE*)
    *(.text._ZN10TX11Window11FramebufferE*)
    *(.text._ZN15TX11WindowImage7PresentE*)
    *(.text._ZN15TX11WindowImage9CompletedE*)
    *(.text._ZN16TX11PresentFence4MarkE*)
    *(.text._ZN16TX11PresentFence6PassedE*)
    *(.text._ZNK16TX11PresentFence5ShownE*)
    /* The X client libraries' functions it calls, passed on to the loaded libraries. */
    *(.text.XPending)
    *(.text.XNextEvent)
    *(.text.XEventsQueued)
    *(.text.XFlush)
    *(.text.XDrawPoint)
    *(.text.XShmPutImage)
  }
}
INSERT BEFORE .text;
