# The headers of parameters that the other folders of src/ui may include; the rest are its own.
set(ui_interface
  AllParametersView.h
  ParameterHelpText.h
  RefusedValueMark.h
)
